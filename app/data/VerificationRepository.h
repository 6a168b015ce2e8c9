#pragma once

// The emailed one-time code that every new session must pass: ask the server to send one, and
// hand back what the user typed. Both operations fail only with an AppFailure.

#include "domain/account/OtpSent.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class BackendClient;

class VerificationRepository {
  public:
    explicit VerificationRepository(std::shared_ptr<BackendClient> client);

    QCoro::Task<OtpSent> send(QString purpose);
    // Succeeds when the server accepted the code for this session.
    QCoro::Task<void> verify(QString code, QString purpose);

  private:
    std::shared_ptr<BackendClient> m_client;
};
