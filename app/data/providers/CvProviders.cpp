/*
 * Registers the CV repository over the shared backend client, and two async entries, the current
 * CV and the profile. Both load through that repository and are kept whileWatched.
 */
#include "data/providers/CvProviders.h"

#include "data/CvRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<CvRepository> cvRepositoryProvider{
    [](Container& c) { return std::make_shared<CvRepository>(c.read(backendClientProvider)); }};

const AsyncProvider<std::optional<CvDocument>> currentCvProvider{
    [](Container& c) { return c.read(cvRepositoryProvider)->current(); }, EntryLife::whileWatched};

const AsyncProvider<ProfessionalProfile> profileProvider{
    [](Container& c) { return c.read(cvRepositoryProvider)->profile(); }, EntryLife::whileWatched};
