#pragma once

// Account access: sign-in, sign-up, sign-out, password reset and account deletion. Every
// operation except session() fails only with an AppFailure.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;
struct Session;

class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<BackendClient> client);

    std::optional<Session> session() const;
    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<void> signUp(QString email, QString password);
    QCoro::Task<void> signOut();
    QCoro::Task<void> sendPasswordReset(QString email);
    QCoro::Task<void> resetPassword(QString email, QString code, QString newPassword);
    QCoro::Task<void> deleteAccount();

private:
    std::shared_ptr<BackendClient> m_client;
};
