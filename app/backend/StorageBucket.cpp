#include "backend/StorageBucket.h"

#include "backend/BackendErrors.h"
#include "backend/BackendHttp.h"
#include "backend/ReplyDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Throws for a path the service would read as something else (a traversal or an empty name).
QByteArray objectPath(const QString& bucket, const QString& path) {
    QByteArray encoded = BackendHttp::encode(bucket);
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            throw StorageError(400, QStringLiteral("400"), QStringLiteral("InvalidKey"),
                               QStringLiteral("Invalid object path"));
        encoded += '/' + BackendHttp::encode(segment);
    }
    return encoded;
}

QCoro::Task<HttpReply> run(std::shared_ptr<BackendHttp> http, HttpRequest request) {
    request.refreshFirst = true;
    HttpReply reply = co_await http->send(std::move(request));
    if (!reply.ok())
        throw replies::storageError(reply);
    co_return reply;
}

QCoro::Task<QString> runUpload(std::shared_ptr<BackendHttp> http, QString bucket, QString path,
                               QByteArray bytes, QString contentType) {
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = QByteArrayLiteral("/storage/v1/object/") + objectPath(bucket, path);
    request.setHeader(QByteArrayLiteral("Content-Type"), contentType.isEmpty()
                                                             ? QByteArrayLiteral("application/octet-stream")
                                                             : contentType.toUtf8());
    request.setHeader(QByteArrayLiteral("cache-control"), QByteArrayLiteral("max-age=3600"));
    request.setHeader(QByteArrayLiteral("x-upsert"), QByteArrayLiteral("false"));
    request.body = std::move(bytes);
    const HttpReply reply = co_await run(std::move(http), std::move(request));
    const QJsonObject body = replies::parseObject(reply.body);
    const QString key = body.value(QLatin1String("Key")).toString();
    if (key.isEmpty())
        throw TransportError(QStringLiteral("the storage reply names no key"));
    co_return key;
}

QCoro::Task<QJsonArray> runRemove(std::shared_ptr<BackendHttp> http, QString bucket, QStringList paths) {
    QJsonArray prefixes;
    for (const QString& path : paths) {
        objectPath(bucket, path); // the same rule as every other object operation
        prefixes.append(path);
    }
    HttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.path = QByteArrayLiteral("/storage/v1/object/") + BackendHttp::encode(bucket);
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), prefixes}}).toJson(QJsonDocument::Compact);
    const HttpReply reply = co_await run(std::move(http), std::move(request));
    const QJsonValue removed = replies::parseJson(reply.body);
    co_return removed.toArray();
}

QCoro::Task<QString> runSign(std::shared_ptr<BackendHttp> http, QString bucket, QString path, int expiresIn) {
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = QByteArrayLiteral("/storage/v1/object/sign/") + objectPath(bucket, path);
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), expiresIn}}).toJson(QJsonDocument::Compact);
    const QByteArray base = http->settings().baseUrl.toEncoded(QUrl::StripTrailingSlash | QUrl::RemoveQuery |
                                                               QUrl::RemoveFragment);
    const HttpReply reply = co_await run(std::move(http), std::move(request));
    const QString signedPath = replies::parseObject(reply.body).value(QLatin1String("signedURL")).toString();
    // Only a path on the storage service is joined to our base: a full address from elsewhere
    // would otherwise be handed on as ours.
    if (!signedPath.startsWith(u'/'))
        throw TransportError(QStringLiteral("the storage reply has no signed path"));
    co_return QString::fromUtf8(base) + QStringLiteral("/storage/v1") + signedPath;
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<BackendHttp> http, QString bucket)
    : m_http(std::move(http)), m_bucket(std::move(bucket)) {}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, QString contentType) const {
    return runUpload(m_http, m_bucket, std::move(path), std::move(bytes), std::move(contentType));
}

QCoro::Task<QJsonArray> StorageBucket::remove(QStringList paths) const {
    return runRemove(m_http, m_bucket, std::move(paths));
}

QCoro::Task<QString> StorageBucket::createSignedUrl(QString path, int expiresInSeconds) const {
    return runSign(m_http, m_bucket, std::move(path), expiresInSeconds);
}
