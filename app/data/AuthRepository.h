#pragma once

// Account access: sign-in, sign-up, sign-out, password reset and account deletion. Every
// operation fails only with an AppFailure.

#include <QCoroTask>
#include <QString>
#include <memory>

class BackendClient;

class AuthRepository {
  public:
    explicit AuthRepository(std::shared_ptr<BackendClient> client);

    QCoro::Task<void> signIn(QString email, QString password);
    // True when the service signed the new account in at once; false when it wants the address
    // confirmed through the emailed link first.
    QCoro::Task<bool> signUp(QString email, QString password);
    QCoro::Task<void> signOut();
    QCoro::Task<void> sendPasswordReset(QString email);
    QCoro::Task<void> resetPassword(QString email, QString code, QString newPassword);
    QCoro::Task<void> deleteAccount();

  private:
    std::shared_ptr<BackendClient> m_client;
};
