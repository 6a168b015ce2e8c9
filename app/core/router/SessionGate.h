#pragma once

#include "core/router/GateState.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <functional>

class DeviceIdentity;

// What the gate needs of the backend: whether a session exists, and the session status procedure.
// The data layer builds it over the real client.
struct GateBackend {
    std::function<bool()> hasSession;
    std::function<QCoro::Task<QJsonValue>(QJsonObject params)> sessionStatus;
};

// Tells the router where the session stands. It listens to sign-in changes and asks the server
// whether this session has passed the emailed code.
class SessionGate final : public QObject {
    Q_OBJECT
  public:
    SessionGate(GateBackend backend, DeviceIdentity& identity, QObject* parent = nullptr);

    GateState state() const { return m_state; }
    // Never fails: anything that goes wrong counts as not verified.
    QCoro::Task<void> refresh();

  Q_SIGNALS:
    void changed();

  private:
    void setState(GateState state);

    GateBackend m_backend;
    DeviceIdentity& m_identity;
    GateState m_state = GateState::loading;
};
