#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

class BackendClient;

// Sends a report about generated content to the operators. Fails only with an AppFailure.
class ReportRepository {
  public:
    explicit ReportRepository(std::shared_ptr<BackendClient> client);

    QCoro::Task<void> send(QString comment, QString content, QString question, QString reason, QString where);

  private:
    std::shared_ptr<BackendClient> m_client;
};
