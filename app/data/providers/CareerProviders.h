#pragma once

#include "core/container/Container.h"
#include "domain/jobs/JobRecords.h"
#include "domain/usp/Usp.h"

class JobRepository;
class UspRepository;

extern const Provider<UspRepository> uspRepositoryProvider;
extern const Provider<JobRepository> jobRepositoryProvider;

// The candidate's USPs but the rejected ones. Let go with the last screen that shows it.
extern const AsyncProvider<QList<Usp>> uspsProvider;
