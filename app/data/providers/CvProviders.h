#pragma once

#include "core/container/Container.h"
#include "domain/profile/CvDocument.h"
#include "domain/profile/ProfessionalProfile.h"

#include <optional>

class CvRepository;

extern const Provider<CvRepository> cvRepositoryProvider;

// The current CV, or none. Let go with the last screen that shows it; invalidated after an
// upload, an extraction or a deletion.
extern const AsyncProvider<std::optional<CvDocument>> currentCvProvider;

// The candidate's professional profile. Let go with the last screen that shows it.
extern const AsyncProvider<ProfessionalProfile> profileProvider;
