#include "data/AuthRepository.h"

#include "backend/BackendClient.h"
#include "data/BackendFailure.h"

#include <QJsonObject>

// Each operation captures the shared client by value, so a call that outlives the repository
// (a screen closed mid-request) still has a client to finish with.

AuthRepository::AuthRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

QCoro::Task<void> AuthRepository::signIn(QString email, QString password) {
    return guardFailures([client = m_client, email = email.trimmed(), password]() -> QCoro::Task<void> {
        co_await client->signInWithPassword(email, password);
    });
}

QCoro::Task<bool> AuthRepository::signUp(QString email, QString password) {
    // The client sends the app's own confirmation address (a build setting) with the request.
    return guardFailures([client = m_client, email = email.trimmed(), password]() -> QCoro::Task<bool> {
        co_await client->signUp(email, password);
        co_return client->currentSession().has_value();
    });
}

QCoro::Task<void> AuthRepository::signOut() {
    return guardFailures([client = m_client]() -> QCoro::Task<void> { co_await client->signOut(); });
}

QCoro::Task<void> AuthRepository::sendPasswordReset(QString email) {
    return guardFailures([client = m_client, email = email.trimmed()]() -> QCoro::Task<void> {
        co_await client->requestRecoveryCode(email);
    });
}

QCoro::Task<void> AuthRepository::resetPassword(QString email, QString code, QString newPassword) {
    // The recovery code signs the user in just long enough to replace the password; signing out
    // afterwards sends them through the normal sign-in and its second step.
    return guardFailures([client = m_client, email = email.trimmed(), code = code.trimmed(),
                          newPassword]() -> QCoro::Task<void> {
        co_await client->verifyRecoveryCode(email, code);
        co_await client->updatePassword(newPassword);
        co_await client->signOut();
    });
}

namespace {
// Built outside the coroutine: g++ 12 cannot compile string literals in a braced list there.
QJsonObject deletionBody() {
    return QJsonObject{{QStringLiteral("confirm"), QStringLiteral("DELETE")}};
}
} // namespace

QCoro::Task<void> AuthRepository::deleteAccount() {
    return guardFailures([client = m_client, body = deletionBody()]() -> QCoro::Task<void> {
        co_await client->invokeFunction(QStringLiteral("delete-account"), body);
        co_await client->signOut();
    });
}
