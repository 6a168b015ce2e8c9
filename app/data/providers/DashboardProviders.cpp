/*
 * Registers the pathway repository over the shared backend client, and an async entry that loads
 * the active pathways through it.
 */
#include "data/providers/DashboardProviders.h"

#include "data/PathwayRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<PathwayRepository> pathwayRepositoryProvider{
    [](Container& c) { return std::make_shared<PathwayRepository>(c.read(backendClientProvider)); }};

const AsyncProvider<QList<Pathway>> pathwaysProvider{
    [](Container& c) { return c.read(pathwayRepositoryProvider)->active(); }};
