#include "tests/support/ServerProcess.h"

#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace test {

namespace {
// Each call uses its own manager and waits in a nested event loop until the reply finishes;
// redirects are not followed so a Location can be read, a stalled transfer ends after 10 seconds,
// and whatever body arrived is returned, possibly empty.
QByteArray httpCall(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                    QByteArray* location = nullptr) {
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    if (location)
        *location = reply->rawHeader(QByteArrayLiteral("Location"));
    reply->deleteLater();
    return data;
}
} // namespace

ServerProcess::ServerProcess(QStringList extraArguments) : m_process(std::make_unique<QProcess>()) {
#ifdef PANELWISE_SERVER_BINARY
    // With port 0 the server picks a free port, which is why its address has to be read from its
    // output.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                          m_dir.path(), QStringLiteral("--test-clock")};
    arguments << extraArguments;
    // Merging the channels finds the address whichever stream prints it.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral(PANELWISE_SERVER_BINARY), arguments);
    if (!m_process->waitForStarted(10000))
        return;
    QByteArray output;
    static const QRegularExpression address(QStringLiteral("(http://[0-9.:]+)"));
    // Output accumulates because the address may arrive split over reads; polling stops after 20
    // seconds or when the process exits, leaving m_url invalid.
    waitUntil(
        [&] {
            output += m_process->readAllStandardOutput();
            const auto match = address.match(QString::fromUtf8(output));
            if (match.hasMatch())
                m_url = QUrl(match.captured(1));
            return m_url.isValid() || m_process->state() == QProcess::NotRunning;
        },
        20000);
#else
    Q_UNUSED(extraArguments);
#endif
}

ServerProcess::~ServerProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        // A graceful terminate gets 5 seconds before the process is killed.
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void ServerProcess::stop() {
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    m_process->waitForFinished(2000);
}

QJsonArray ServerProcess::mail() const {
    const QByteArray body =
        httpCall(QByteArrayLiteral("GET"), m_url.resolved(QUrl(QStringLiteral("/_dev/mail.json"))));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Accepts a bare array or an object holding a "messages" array; any other reply gives an empty
    // array.
    if (document.isArray())
        return document.array();
    return document.object().value(QStringLiteral("messages")).toArray();
}

namespace {
QString newestBodyTo(const QJsonArray& messages, const QString& to) {
    // The first message, in outbox order, whose recipient matches case-insensitively supplies the
    // body.
    for (const QJsonValue& message : messages) {
        const QJsonObject object = message.toObject();
        if (object.value(QStringLiteral("to")).toString().compare(to, Qt::CaseInsensitive) == 0)
            return object.value(QStringLiteral("body")).toString();
    }
    return {};
}
} // namespace

QString ServerProcess::latestCode(const QString& to, int digits) const {
    // With 6 digits the pattern is \b(\d{6})\b, so "code 123456." gives "123456" while a
    // seven-digit run does not match; no match gives an empty string.
    const QRegularExpression code(QStringLiteral("\\b(\\d{%1})\\b").arg(digits));
    return code.match(newestBodyTo(mail(), to)).captured(1);
}

QString ServerProcess::latestLink(const QString& to) const {
    // \S+ runs to the next whitespace, so punctuation right after a link is included.
    static const QRegularExpression link(QStringLiteral("(https?://\\S+)"));
    return link.match(newestBodyTo(mail(), to)).captured(1);
}

std::optional<QJsonObject> ServerProcess::lastMail(const QString& to, const QString& subject) const {
    for (const QJsonValue& message : mail()) {
        const QJsonObject object = message.toObject();
        // The subject test is case-sensitive, unlike the recipient test.
        if (object.value(QStringLiteral("to")).toString().compare(to, Qt::CaseInsensitive) == 0 &&
            object.value(QStringLiteral("subject")).toString().contains(subject))
            return object;
    }
    return std::nullopt;
}

QString ServerProcess::redirectOf(const QUrl& address) const {
    QByteArray location;
    // The reply body is discarded; only the Location header is kept.
    httpCall(QByteArrayLiteral("GET"), address, {}, &location);
    return QString::fromUtf8(location);
}

bool ServerProcess::advanceClock(int seconds) const {
    // Sends {"advance_seconds": N}; true is returned whatever the server answers.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("advance_seconds"), seconds}}).toJson();
    httpCall(QByteArrayLiteral("POST"), m_url.resolved(QUrl(QStringLiteral("/_dev/clock"))), body);
    return true;
}

} // namespace test
