#include "data/SignedInUser.h"

#include "backend/BackendClient.h"
#include "core/errors/AppFailure.h"

#include <QUuid>

QString requireSignedInUser(const BackendClient& client) {
    const std::optional<Session> session = client.currentSession();
    if (!session || session->userId().isEmpty())
        AuthFailure(QStringLiteral("Sign-in failed. Please try again.")).raise();
    return session->userId();
}

QString newObjectPath(const QString& userId, const QString& extension) {
    return userId + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
           extension;
}
