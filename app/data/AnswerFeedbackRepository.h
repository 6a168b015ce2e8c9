#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;

// Whether the signed-in candidate agreed that answers go to the feedback service, and recording
// that agreement. Remembers the one user whose agreement is known, for the repository's life.
class AnswerFeedbackRepository {
  public:
    static const QString& currentVersion();

    explicit AnswerFeedbackRepository(std::shared_ptr<BackendClient> client);

    std::optional<QString> currentUserId() const;
    QCoro::Task<bool> agreed();
    QCoro::Task<void> agree();

  private:
    QCoro::Task<std::optional<QString>> readVersion(QString userId);
    QCoro::Task<QJsonValue> callRecord(QJsonObject params);

    std::shared_ptr<BackendClient> m_client;
    std::shared_ptr<std::optional<QString>> m_agreedUser = std::make_shared<std::optional<QString>>();
};
