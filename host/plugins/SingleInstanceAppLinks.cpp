/*
 * claim first tries to reach an instance already listening on serverName_. If one answers, it
 * sends this launch's link, or an empty line, as one newline-ended message and returns Forwarded.
 * Otherwise it clears a dead socket and listens. The listening side reads one line per connection
 * in accept, checks it in receive, calls the activation handler, and passes the link on or queues
 * it until setLinkHandler drains the queue. forward blocks with timeouts, so it works before the
 * event loop runs; listening is driven by signals.
 */
#include "host/plugins/SingleInstanceAppLinks.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace host {

namespace {

// How long a second launch waits for the running instance, and how long a running instance
// gives a connection to say what it wants.
constexpr int kForwardWaitMs = 2000;
constexpr int kReceiveWaitMs = 5000;

// Other_Control covers characters such as newline, tab and NUL, so an accepted link can never
// contain the message's line end.
bool hasControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

QString SingleInstanceAppLinks::defaultServerName() {
#ifdef Q_OS_UNIX
    // The runtime folder belongs to the user alone, so no other user can listen in our place.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime folder, a bare name is used; the user id keeps different users apart.
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("panelwise.socket"));
    return QStringLiteral("panelwise-%1").arg(getuid());
#else
    // Elsewhere the name carries the user name from the USERNAME variable.
    return QStringLiteral("panelwise-%1").arg(qEnvironmentVariable("USERNAME"));
#endif
}

bool SingleInstanceAppLinks::isAppLink(const QString& text, const QString& scheme) {
    // The limit leaves room for the line end: a 4095-character link plus '\n' makes 4096 bytes,
    // while a 4096-character link is refused.
    if (text.isEmpty() || text.size() >= kLongestMessage || hasControlCharacters(text))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    // The scheme match ignores case, so an upper-case form of the app's scheme is accepted too.
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

std::optional<QString> SingleInstanceAppLinks::launchLinkIn(const QStringList& arguments,
                                                            const QString& scheme) {
    // Only the first link is kept; later link arguments are ignored.
    for (const QString& argument : arguments) {
        if (isAppLink(argument, scheme))
            return argument;
    }
    return std::nullopt;
}

SingleInstanceAppLinks::SingleInstanceAppLinks(QString serverName, QString scheme,
                                               std::optional<QString> launchLink, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)), scheme_(std::move(scheme)),
      launchLink_(std::move(launchLink)) {}

SingleInstanceAppLinks::~SingleInstanceAppLinks() = default;

SingleInstanceAppLinks::Role SingleInstanceAppLinks::claim() {
    // Forwarding is tried before listening, so a second launch never takes over the running
    // instance's socket.
    if (forward())
        return Role::Forwarded;
    listen();
    return Role::First;
}

bool SingleInstanceAppLinks::forward() {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kForwardWaitMs)) {
        // A socket left behind by an instance that crashed refuses connections: clear it.
        // A socket that exists but answers slowly belongs to a live instance; leave it.
        const auto error = socket.error();
        if (error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError)
            QLocalServer::removeServer(serverName_);
        return false;
    }
    // An empty line asks only to bring the window to the front; receive then skips the link
    // handler.
    QByteArray message = launchLink_ ? launchLink_->toUtf8() : QByteArray();
    message += '\n';
    socket.write(message);
    // waitForBytesWritten can return false when the data was already flushed, so an empty write
    // buffer also counts as sent.
    const bool written = socket.waitForBytesWritten(kForwardWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kForwardWaitMs);
    return written;
}

void SingleInstanceAppLinks::listen() {
    server_ = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may cover several connections, so all pending ones are drained.
        while (QLocalSocket* socket = server_->nextPendingConnection())
            accept(socket);
    });
    // Without the socket the app still runs; later launches then open windows of their own.
    server_->listen(serverName_);
}

void SingleInstanceAppLinks::accept(QLocalSocket* socket) {
    struct Incoming {
        QByteArray buffer;
        bool done = false;
    };
    auto incoming = std::make_shared<Incoming>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The timer's context is the socket, so it is dropped if the socket goes first. The abort
    // disconnects the socket, and the connection above then deletes it.
    QTimer::singleShot(kReceiveWaitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, incoming] {
        // One message per connection: whatever follows the first line is ignored.
        if (incoming->done) {
            socket->readAll();
            return;
        }
        // Reads only enough to fill the buffer to kLongestMessage + 1 bytes. With 4000 bytes held,
        // at most 97 more are read, so 4097 bytes without a newline trigger the abort below.
        incoming->buffer.append(socket->read(kLongestMessage + 1 - incoming->buffer.size()));
        const qsizetype end = incoming->buffer.indexOf('\n');
        if (end < 0) {
            if (incoming->buffer.size() > kLongestMessage) {
                incoming->done = true;
                socket->abort();
            }
            return;
        }
        incoming->done = true;
        // Bytes after the first newline in the same read are discarded.
        const QByteArray line = incoming->buffer.left(end);
        incoming->buffer.clear();
        socket->disconnectFromServer();
        receive(line);
    });
}

void SingleInstanceAppLinks::receive(const QByteArray& line) {
    QString link;
    if (!line.isEmpty()) {
        // A message that is not valid UTF-8, or not an app link, is dropped whole, and even the
        // activation handler is not called.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        link = decoder.decode(line);
        if (decoder.hasError() || !isAppLink(link, scheme_))
            return;
    }
    // Activation runs before the link is handed over, so the window is brought forward first.
    if (activationHandler_)
        activationHandler_();
    if (link.isEmpty())
        return;
    if (linkHandler_)
        linkHandler_(link);
    else
        pendingLinks_ << link;
}

void SingleInstanceAppLinks::setActivationHandler(std::function<void()> handler) {
    activationHandler_ = std::move(handler);
}

std::optional<QString> SingleInstanceAppLinks::launchLink() const {
    return launchLink_;
}

void SingleInstanceAppLinks::setLinkHandler(std::function<void(const QString&)> handler) {
    linkHandler_ = std::move(handler);
    if (!linkHandler_)
        return;
    // The queue is emptied before the loop, so each queued link is delivered once, in arrival
    // order.
    const QStringList pending = std::exchange(pendingLinks_, {});
    for (const QString& link : pending)
        linkHandler_(link);
}

} // namespace host
