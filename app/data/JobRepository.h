#pragma once

#include "domain/jobs/JobRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>
#include <optional>

class BackendClient;

// The jobs the candidate applies for, their two documents, analysis and tailored questions.
// Every operation fails with the AppFailure of its kind.
class JobRepository {
  public:
    static const QString& bucket(); // "job-documents"

    explicit JobRepository(std::shared_ptr<BackendClient> client);

    QCoro::Task<QList<JobApplication>> list(); // newest first
    QCoro::Task<JobApplication> get(QString id);
    // The new application's id.
    QCoro::Task<QString> create(QString employer, QString jobTitle, std::optional<QString> pathwayCode,
                                std::optional<QString> specialtyCode);
    QCoro::Task<QList<JobDocument>> documents(QString applicationId);
    QCoro::Task<QList<TailoredQuestion>> questions(QString applicationId); // newest first
    QCoro::Task<void> paste(QString applicationId, QString kind, QString text);
    // A refused file fails with the rule "invalid_file" before anything is sent.
    QCoro::Task<void> uploadFile(QString applicationId, QString kind, QString fileName, QByteArray bytes);
    // Removes the stored files, then the application (the server removes the rest with it).
    QCoro::Task<void> remove(QString applicationId);
    QCoro::Task<void> analyse(QString applicationId);

  private:
    std::shared_ptr<BackendClient> m_client;
};
