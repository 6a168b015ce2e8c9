#pragma once

#include "domain/profile/CvDocument.h"
#include "domain/profile/ProfessionalProfile.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>
#include <optional>

class BackendClient;

// The candidate's current CV (one file in a private store) and the professional profile read
// from it. Every operation but validate fails with the AppFailure of its kind.
class CvRepository {
  public:
    static const QString& bucket(); // "cv-documents"

    explicit CvRepository(std::shared_ptr<BackendClient> client);

    // None when the file may be uploaded, else what is wrong with it.
    static std::optional<QString> validate(const QString& fileName, qint64 sizeBytes);
    // Makes the file the current CV under a new path (never overwriting), then removes the
    // previous one. A refused file fails with the rule "invalid_file" before anything is sent.
    QCoro::Task<void> upload(QString fileName, QByteArray bytes);
    // Reads the current CV on the server into the profile.
    QCoro::Task<ExtractionResult> extract();
    QCoro::Task<std::optional<CvDocument>> current();
    // A short-lived address that serves the file.
    QCoro::Task<QString> viewUrl(CvDocument document);
    QCoro::Task<void> remove(CvDocument document, bool alsoProfile);
    QCoro::Task<ProfessionalProfile> profile();
    QCoro::Task<void> confirm(ProfessionalProfile profile);

  private:
    std::shared_ptr<BackendClient> m_client;
};
