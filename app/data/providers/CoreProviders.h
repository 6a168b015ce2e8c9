#pragma once

#include "core/container/Container.h"

class BackendClient;
class Clock;
class DeviceIdentity;
class OpeningHold;
class SessionGate;
namespace platform {
struct PluginRegistry;
}

// What the platform gives the module: the host's plug-ins and the clock every timer uses.
// Start-up (and each test) overrides this entry.
struct AppPlatform {
    const platform::PluginRegistry* plugins = nullptr;
    Clock* clock = nullptr;
};

extern const Provider<AppPlatform> platformProvider;
// The one backend client that start-up initialised (start-up overrides this entry with it).
extern const Provider<BackendClient> backendClientProvider;
extern const Provider<DeviceIdentity> deviceIdentityProvider;
extern const Provider<SessionGate> sessionGateProvider;
extern const Provider<OpeningHold> openingHoldProvider;
