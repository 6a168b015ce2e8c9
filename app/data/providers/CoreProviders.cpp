#include "data/providers/CoreProviders.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "core/config/AppSettings.h"
#include "core/router/OpeningHold.h"
#include "core/router/SessionGate.h"
#include "core/security/DeviceIdentity.h"
#include "platform/PluginRegistry.h"

#include <stdexcept>

const Provider<AppPlatform> platformProvider{[](Container&) -> std::shared_ptr<AppPlatform> {
    throw std::logic_error("the platform entry must be provided at start-up");
}};

const Provider<BackendClient> backendClientProvider{[](Container& c) {
    const auto platform = c.read(platformProvider);
    return std::make_shared<BackendClient>(AppSettings::backend(), platform->plugins->secureStore, *platform->clock);
}};

const Provider<DeviceIdentity> deviceIdentityProvider{[](Container& c) {
    return std::make_shared<DeviceIdentity>(*c.read(platformProvider)->plugins->secureStore);
}};

const Provider<SessionGate> sessionGateProvider{[](Container& c) {
    auto client = c.read(backendClientProvider);
    auto identity = c.read(deviceIdentityProvider);
    // The gate keeps references to both; the container keeps them alive for as long as the gate.
    return std::shared_ptr<SessionGate>(SessionGate::create(*client, *identity));
}};

const Provider<OpeningHold> openingHoldProvider{[](Container& c) {
    return std::make_shared<OpeningHold>(*c.read(platformProvider)->clock);
}};
