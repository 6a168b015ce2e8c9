#include "data/providers/PracticeProviders.h"

#include "data/PracticeRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<PracticeRepository> practiceRepositoryProvider{[](Container& c) {
    return std::make_shared<PracticeRepository>(c.read(backendClientProvider), c.read(deviceIdentityProvider),
                                                *c.read(platformProvider)->clock);
}};
