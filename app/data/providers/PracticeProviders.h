#pragma once

#include "core/container/Container.h"

class PracticeRepository;

extern const Provider<PracticeRepository> practiceRepositoryProvider;
