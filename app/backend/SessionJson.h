#pragma once

#include "backend/BackendClient.h"

#include <QJsonObject>
#include <optional>

// The one JSON shape of a session, used both for the auth service's answers and for the value
// kept in the secure store.
namespace sessions {

// None unless both tokens are present. The expiry is `expires_at`, or `expires_in` counted from
// `nowSecs` when the service gives only that.
std::optional<Session> fromJson(const QJsonObject& object, qint64 nowSecs);
QJsonObject toJson(const Session& session);

} // namespace sessions
