/*
 * Starts panelwise-server as a child process, on a port the system picks, with a fresh temporary
 * data directory and email confirmation on, and learns its address from its standard output.
 * Requests go through one network manager that never follows redirects, so a confirmation link's
 * Location header can be read as the app would receive it. The outbox is fetched as JSON from the
 * server's development mail path, and a message is picked by recipient and a subject substring.
 * The destructor stops the process, asking first and then killing it.
 */
#include "LocalServer.h"

#include "tests/support/TestSupport.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>

namespace test {

LocalServer::LocalServer(QString anonKey) {
#ifdef PANELWISE_SERVER_BINARY
    m_process.setProgram(QString::fromUtf8(PANELWISE_SERVER_BINARY));
#endif
    m_process.setArguments({QStringLiteral("--data"), m_dataDir.path(), QStringLiteral("--host"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                            QStringLiteral("--anon-key"), anonKey, QStringLiteral("--confirm-email"),
                            QStringLiteral("on")});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(m_process.program(), m_process.errorString());
        return;
    }
    // The server prints "panelwise-server listening on <base URL> (data in ...)" once bound.
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
    QByteArray output;
    // Output is gathered across polls because readAllStandardOutput consumes what it returns, and
    // the listening line may arrive split over several reads.
    const bool ready = waitUntil(
        [&] {
            output += m_process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch())
                m_baseUrl = QUrl(match.captured(1));
            // A process that exits stops the wait early instead of letting it run the full 15
            // seconds.
            return m_baseUrl.isValid() || m_process.state() == QProcess::NotRunning;
        },
        15000);
    // Covers both a timeout and an early exit; the message carries both stdout and stderr.
    if (!ready || !m_baseUrl.isValid())
        m_error = QStringLiteral("the server did not report its address: %1 %2")
                      .arg(QString::fromUtf8(output), QString::fromUtf8(m_process.readAllStandardError()));
    // Needed by redirectOf: with manual redirects the reply keeps the 3xx response and its
    // Location header.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

LocalServer::~LocalServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Up to 5 seconds for a clean exit after terminate, then a forced kill.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QByteArray LocalServer::get(const QUrl& address, QByteArray* location) {
    QNetworkReply* reply = m_network.get(QNetworkRequest(address));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->readAll();
    if (location)
        *location = reply->rawHeader(QByteArrayLiteral("Location"));
    reply->deleteLater();
    return body;
}

// Walks the array in the order the server returns it and gives back the first entry whose to field
// matches exactly and whose subject contains the given text; returns nullopt if there is none.
std::optional<QJsonObject> LocalServer::lastMail(const QString& to, const QString& subject) {
    QUrl inbox = m_baseUrl;
    inbox.setPath(QStringLiteral("/_dev/mail.json"));
    const QJsonArray messages = QJsonDocument::fromJson(get(inbox)).array();
    for (const auto& message : messages) {
        const QJsonObject mail = message.toObject();
        if (mail.value(QStringLiteral("to")).toString() == to &&
            mail.value(QStringLiteral("subject")).toString().contains(subject))
            return mail;
    }
    return std::nullopt;
}

QString LocalServer::redirectOf(const QUrl& address) {
    QByteArray location;
    get(address, &location);
    return QString::fromUtf8(location);
}

} // namespace test
