#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <memory>

class BackendHttp;

// The objects of one storage bucket. Object paths are "folder/name"; each segment is sent
// percent-encoded, and empty, "." and ".." segments are refused (StorageError "InvalidKey").
class StorageBucket {
  public:
    StorageBucket(std::shared_ptr<BackendHttp> http, QString bucket);

    // Stores new bytes without overwriting an existing object; answers the stored key
    // ("<bucket>/<path>").
    QCoro::Task<QString> upload(QString path, QByteArray bytes, QString contentType) const;
    // Removes the objects; answers those that existed.
    QCoro::Task<QJsonArray> remove(QStringList paths) const;
    // A full address that serves the object, without credentials, for `expiresInSeconds`.
    QCoro::Task<QString> createSignedUrl(QString path, int expiresInSeconds) const;

  private:
    std::shared_ptr<BackendHttp> m_http;
    QString m_bucket;
};
