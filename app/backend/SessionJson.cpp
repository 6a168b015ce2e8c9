#include "backend/SessionJson.h"

namespace sessions {

std::optional<Session> fromJson(const QJsonObject& object, qint64 nowSecs) {
    const QJsonValue access = object.value(QLatin1String("access_token"));
    const QJsonValue refresh = object.value(QLatin1String("refresh_token"));
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString() ||
        refresh.toString().isEmpty())
        return std::nullopt;
    Session session;
    session.accessToken = access.toString();
    session.refreshToken = refresh.toString();
    const QJsonValue expiresAt = object.value(QLatin1String("expires_at"));
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    if (expiresAt.isDouble())
        session.expiresAt = expiresAt.toInteger();
    else if (expiresIn.isDouble())
        session.expiresAt = nowSecs + expiresIn.toInteger();
    else
        return std::nullopt;
    session.user = object.value(QLatin1String("user")).toObject();
    return session;
}

QJsonObject toJson(const Session& session) {
    return QJsonObject{
        {QStringLiteral("access_token"), session.accessToken},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("refresh_token"), session.refreshToken},
        {QStringLiteral("expires_at"), session.expiresAt},
        {QStringLiteral("user"), session.user},
    };
}

} // namespace sessions
