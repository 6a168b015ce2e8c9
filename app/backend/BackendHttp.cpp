/*
 * Puts each backend request on the wire. send lets the refresh hook run first, checks that the
 * base is HTTPS or local plain HTTP, builds the URL through urlFor and encode, and adds the key,
 * bearer and client headers. It then waits for the reply. Failures below HTTP and replies without
 * a status become TransportError; any reply with a status, 2xx or not, goes back as an HttpReply
 * for the caller's decoders. One network manager that never follows redirects serves every
 * request, and the token and timeout set on the object apply to each later send.
 */
#include "backend/BackendHttp.h"

#include "backend/BackendErrors.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Deleter for the reply: deleteLater lets the event loop free it once send leaves, whether it
// returns or throws.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

// Network-layer and proxy failures (1-199) mean the answer is missing or cut short; the other
// codes mirror an HTTP status (400 becomes a "protocol" code, for instance) and are read as such,
// while a reply with no status at all is caught separately.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    // Example: HostNotFoundError and TimeoutError fall in 1-199 and throw, while
    // ContentNotFoundError (203, a 404) does not, so the 404 reply reaches the caller.
    const int code = static_cast<int>(error);
    return code >= 1 && code < 200;
}

} // namespace

BackendHttp::BackendHttp(BackendSettings settings)
    : m_settings(std::move(settings)), m_network(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are answers to read, not to follow: following one could carry the bearer token
    // to another host.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

BackendHttp::~BackendHttp() = default;

// Example: "a b&c" becomes "a%20b%26c", while "code,label" passes unchanged.
QByteArray BackendHttp::encode(const QString& text) {
    // Everything but unreserved characters and the few PostgREST separators that carry no
    // meaning to a URL is escaped; '&', '=', '+', '#', '%' and '?' always are.
    return QUrl::toPercentEncoding(text, QByteArrayLiteral(",()*!:"));
}

bool BackendHttp::isSafeBase(const QUrl& base) {
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = base.host().toLower();
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

QUrl BackendHttp::urlFor(const QByteArray& path, const QList<std::pair<QString, QString>>& query) const {
    QByteArray address =
        m_settings.baseUrl.toEncoded(QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment);
    address += path;
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += encode(key) + '=' + encode(value);
        }
        address += '?' + encoded;
    }
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QCoro::Task<HttpReply> BackendHttp::send(HttpRequest request) {
    // The hook runs first so that the bearer chosen below is the renewed token, not the one about
    // to expire.
    if (request.refreshFirst && m_beforeRefreshFirst)
        co_await m_beforeRefreshFirst();

    if (!isSafeBase(m_settings.baseUrl))
        throw TransportError(
            QStringLiteral("the backend address must be https (plain http only to this machine)"));
    const QUrl url = urlFor(request.path, request.query);
    if (!url.isValid())
        throw TransportError(
            QStringLiteral("invalid backend address for %1").arg(QString::fromUtf8(request.path)));

    QNetworkRequest wire(url);
    wire.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // An explicit bearer wins; otherwise the session token, or the anonymous key when signed out,
    // while apikey always carries the anonymous key.
    const QString bearer =
        request.bearer.value_or(m_accessToken.isEmpty() ? m_settings.anonKey : m_accessToken);
    wire.setRawHeader(QByteArrayLiteral("apikey"), m_settings.anonKey.toUtf8());
    wire.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + bearer.toUtf8());
    wire.setRawHeader(QByteArrayLiteral("X-Client-Info"), m_settings.clientInfo.toUtf8());
    if (request.authService)
        wire.setRawHeader(QByteArrayLiteral("X-Supabase-Api-Version"), QByteArrayLiteral("2024-01-01"));
    // Applied after the defaults: setRawHeader replaces a header already set, so a request's own
    // header overrides them.
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);
    if (!request.body.isEmpty() && !wire.hasRawHeader(QByteArrayLiteral("Content-Type")))
        wire.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.method == "GET" ? m_network->get(wire)
                                : m_network->sendCustomRequest(wire, request.method, request.body));
    co_await reply.get();

    const QString where = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.path);
    if (isTransportFailure(reply->error())) {
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError)
            throw TransportError(QStringLiteral("%1 timed out").arg(where));
        throw TransportError(QStringLiteral("%1 failed: %2").arg(where, reply->errorString()));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(QStringLiteral("%1 got no HTTP status").arg(where));

    HttpReply answer;
    answer.status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        answer.headers.append({pair.first, pair.second});
    answer.body = reply->readAll();
    co_return answer;
}
