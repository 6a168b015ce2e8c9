#include "data/providers/CoreProviders.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "core/config/AppSettings.h"
#include "core/router/OpeningHold.h"
#include "core/router/SessionGate.h"
#include "core/security/DeviceIdentity.h"
#include "platform/PluginRegistry.h"

#include <QPointer>
#include <stdexcept>

namespace {

BackendSettings backendSettingsOfBuild() {
    BackendSettings settings;
    settings.baseUrl = QUrl(AppSettings::backendUrl());
    settings.anonKey = AppSettings::anonKey();
    settings.confirmLink = AppSettings::confirmLink();
    return settings;
}

// The gate's view of the backend: the session's presence and the status procedure.
GateBackend gateBackendOver(BackendClient& client) {
    QPointer<BackendClient> guard(&client);
    return GateBackend{
        [guard] { return guard && guard->currentSession().has_value(); },
        [guard](QJsonObject params) -> QCoro::Task<QJsonValue> {
            if (!guard)
                throw std::runtime_error("backend client gone");
            QJsonValue reply = co_await guard->rpc(QStringLiteral("my_session_status"), std::move(params));
            co_return reply;
        },
    };
}

} // namespace

const Provider<AppPlatform> platformProvider{[](Container&) -> std::shared_ptr<AppPlatform> {
    throw std::logic_error("the platform entry must be provided at start-up");
}};

const Provider<BackendClient> backendClientProvider{[](Container& c) {
    const auto platform = c.read(platformProvider);
    return std::make_shared<BackendClient>(backendSettingsOfBuild(), platform->plugins->secureStore,
                                           *platform->clock);
}};

const Provider<DeviceIdentity> deviceIdentityProvider{[](Container& c) {
    return std::make_shared<DeviceIdentity>(*c.read(platformProvider)->plugins->secureStore);
}};

const Provider<SessionGate> sessionGateProvider{[](Container& c) {
    auto client = c.read(backendClientProvider);
    auto identity = c.read(deviceIdentityProvider);
    // The gate keeps references to both; the container keeps them alive for as long as the gate.
    auto gate = std::make_shared<SessionGate>(gateBackendOver(*client), *identity);
    SessionGate* g = gate.get();
    QObject::connect(client.get(), &BackendClient::authStateChanged, g, [g](AuthEvent) { g->refresh(); });
    // Before the stored session has been read the gate cannot tell a signed-in user from a new one:
    // it stays loading, and the client's first announcement makes it look.
    if (client->sessionRestored())
        gate->refresh();
    return gate;
}};

const Provider<OpeningHold> openingHoldProvider{
    [](Container& c) { return std::make_shared<OpeningHold>(*c.read(platformProvider)->clock); }};
