#pragma once

#include "backend/BackendSettings.h"
#include "backend/HttpReply.h"
#include "backend/HttpRequest.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

// The wire side of the backend client: builds addresses, adds the headers every request needs,
// sends, and turns every failure to get an HTTP answer into TransportError. It is shared (by
// value-type query builders and storage buckets) so a request in flight keeps it alive.
class BackendHttp {
  public:
    explicit BackendHttp(BackendSettings settings);
    ~BackendHttp();
    BackendHttp(const BackendHttp&) = delete;
    BackendHttp& operator=(const BackendHttp&) = delete;

    const BackendSettings& settings() const { return m_settings; }

    // The signed-in user's access token, or empty when signed out.
    void setAccessToken(QString token) { m_accessToken = std::move(token); }
    const QString& accessToken() const { return m_accessToken; }

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Called before requests marked refreshFirst; the client uses it to renew a session that is
    // about to expire. Must not throw.
    void setBeforeRefreshFirst(std::function<QCoro::Task<void>()> hook) {
        m_beforeRefreshFirst = std::move(hook);
    }

    // The full address of a service path with its query, every query key and value
    // percent-encoded so that a value can never add or change a parameter.
    QUrl urlFor(const QByteArray& path, const QList<std::pair<QString, QString>>& query = {}) const;

    // Answers with the HTTP reply whatever its status; throws TransportError when there is none.
    QCoro::Task<HttpReply> send(HttpRequest request);

    // HTTPS anywhere, or plain HTTP to this machine only: tokens and passwords must not cross a
    // network in the clear.
    static bool isSafeBase(const QUrl& base);

    // Percent-encodes one path segment or query component.
    static QByteArray encode(const QString& text);

  private:
    BackendSettings m_settings;
    QString m_accessToken;
    std::chrono::milliseconds m_timeout{30'000};
    std::function<QCoro::Task<void>()> m_beforeRefreshFirst;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
