#include "core/router/SessionGate.h"

#include "core/security/DeviceIdentity.h"

#include <QPointer>

namespace {
const QString kInstallationParam = QStringLiteral("p_installation_id");
const QString kSecondFactorOk = QStringLiteral("second_factor_ok");
} // namespace

SessionGate::SessionGate(GateBackend backend, DeviceIdentity& identity, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_identity(identity) {}

QCoro::Task<void> SessionGate::refresh() {
    QPointer<SessionGate> self(this);
    if (!m_backend.hasSession()) {
        setState(GateState::signedOut);
        co_return;
    }
    bool verified = false;
    try {
        // Awaited on its own line: g++ 12 miscompiles a co_await inside a braced initialiser.
        const QString installationId = co_await m_identity.installationId();
        QJsonObject params;
        params.insert(kInstallationParam, installationId);
        const QJsonValue reply = co_await m_backend.sessionStatus(std::move(params));
        // Only the JSON literal true counts; the text "true" does not.
        const QJsonValue ok = reply.toObject().value(kSecondFactorOk);
        verified = ok.isBool() && ok.toBool();
    } catch (...) {
        verified = false;
    }
    if (!self)
        co_return;
    // A sign-out while the status call was out must not be overridden by its late answer.
    if (!m_backend.hasSession())
        setState(GateState::signedOut);
    else
        setState(verified ? GateState::ready : GateState::needsSecondStep);
}

void SessionGate::setState(GateState state) {
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}
