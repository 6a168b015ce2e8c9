#pragma once

#include "core/container/Container.h"

class ReportRepository;

extern const Provider<ReportRepository> reportRepositoryProvider;
