/*
 * Registers the USP and job repositories over the shared backend client, and an async entry that
 * loads the USP list through the repository's all().
 */
#include "data/providers/CareerProviders.h"

#include "data/JobRepository.h"
#include "data/UspRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<UspRepository> uspRepositoryProvider{
    [](Container& c) { return std::make_shared<UspRepository>(c.read(backendClientProvider)); }};

const Provider<JobRepository> jobRepositoryProvider{
    [](Container& c) { return std::make_shared<JobRepository>(c.read(backendClientProvider)); }};

const AsyncProvider<QList<Usp>> uspsProvider{
    [](Container& c) { return c.read(uspRepositoryProvider)->all(); }, EntryLife::whileWatched};
