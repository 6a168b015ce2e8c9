#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

namespace test {

// panelwise-server on an ephemeral loopback port with a fresh data directory, for as long as the
// object lives. Its mail outbox is read through the server's loopback inbox.
class LocalServer {
public:
    explicit LocalServer(QString anonKey);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Empty when the server did not start; `error` then says why.
    QUrl baseUrl() const { return m_baseUrl; }
    QString error() const { return m_error; }

    // The newest message to `to` whose subject contains `subject`.
    std::optional<QJsonObject> lastMail(const QString& to, const QString& subject);
    // Opens an address as a browser would (no key, no redirect followed); answers the Location.
    QString redirectOf(const QUrl& address);

private:
    QByteArray get(const QUrl& address, QByteArray* location = nullptr);

    QTemporaryDir m_dataDir;
    QProcess m_process;
    QUrl m_baseUrl;
    QString m_error;
    QNetworkAccessManager m_network;
};

} // namespace test
