#pragma once

#include "core/container/Container.h"
#include "domain/questions/Pathway.h"

#include <QList>

class PathwayRepository;

extern const Provider<PathwayRepository> pathwayRepositoryProvider;

// The active interview pathways in their sort order. Loaded once; invalidate reloads. A failure
// stays the entry's error, as the repository's AppFailure.
extern const AsyncProvider<QList<Pathway>> pathwaysProvider;
