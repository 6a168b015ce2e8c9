/*
 * Implements the loopback HTTP/1.1 test server. It accepts connections and buffers incoming bytes
 * per socket. Each complete request (request line, headers, and a Content-Length body) is parsed
 * and recorded with a decoded path and decoded query pairs. The server then answers with the next
 * reply queued for "METHOD path". A loop over the buffer handles several requests arriving on one
 * connection. Each route pops replies until one remains, and that one repeats; a route with no
 * replies answers 404 with a JSON message.
 */
#include "RecordingServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace test {

namespace {

// For example "GET /rest/v1/t"; the path is the decoded one, matching RecordedRequest::path.
QString routeKey(const QByteArray& method, const QString& path) {
    return QString::fromLatin1(method) + u' ' + path;
}

// The reason phrase is cosmetic; a status not listed, such as 503, is sent with the generic word
// "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    default:
        return "Status";
    }
}

} // namespace

// The first pair with that name wins; a missing key and an empty value both return an empty
// string.
QString RecordedRequest::queryValue(const QString& key) const {
    for (const auto& [name, value] : query)
        if (name == key)
            return value;
    return {};
}

// Anything that does not parse as an object or an array, including an empty body, gives Undefined.
QJsonValue RecordedRequest::json() const {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

// A scalar cannot be a document root, so it is wrapped in a one-element array and the brackets are
// cut off. For example, 42 becomes "[42]" and then "42".
CannedReply CannedReply::json(int status, const QJsonValue& value) {
    CannedReply reply;
    reply.status = status;
    reply.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

// An empty contentType sends no Content-Type header at all.
CannedReply CannedReply::text(int status, QByteArray body, QByteArray contentType) {
    CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", std::move(contentType)});
    return reply;
}

CannedReply CannedReply::empty(int status) {
    CannedReply reply;
    reply.status = status;
    return reply;
}

// The status is never used, because a held reply writes nothing.
CannedReply CannedReply::held() {
    CannedReply reply;
    reply.hold = true;
    return reply;
}

CannedReply CannedReply::dropped() {
    CannedReply reply;
    reply.drop = true;
    return reply;
}

// Returns *this so calls can be chained onto a factory result.
CannedReply& CannedReply::withHeader(QByteArray name, QByteArray value) {
    headers.append({std::move(name), std::move(value)});
    return *this;
}

// Port 0 lets the system choose a free port, which baseUrl reads back.
RecordingServer::RecordingServer() : m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &RecordingServer::onConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

RecordingServer::~RecordingServer() = default;

QUrl RecordingServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void RecordingServer::on(const QByteArray& method, const QString& path, CannedReply reply) {
    // operator[] creates the queue on first use; the new reply goes after any already queued.
    m_routes[routeKey(method, path)].push_back(std::move(reply));
}

void RecordingServer::set(const QByteArray& method, const QString& path, CannedReply reply) {
    m_routes[routeKey(method, path)].clear();
    on(method, path, std::move(reply));
}

void RecordingServer::forget(const QByteArray& method, const QString& path) {
    m_routes.remove(routeKey(method, path));
}

QList<RecordedRequest> RecordingServer::requestsTo(const QByteArray& method, const QString& path) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests)
        if (request.method == method && request.path == path)
            found.append(request);
    return found;
}

void RecordingServer::onConnection() {
    // Drains every pending connection. Parenting each socket to the server ties its lifetime to
    // the server, and an empty buffer is registered for it.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // On disconnect the buffer entry goes first, then the socket is deleted later, outside its
        // own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void RecordingServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // Waits until the whole header block has arrived; partial data stays in the buffer for the
        // next readyRead.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting on \n leaves a trailing \r on each line, which the trims remove.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 2)
            return;
        request.method = requestLine[0];
        request.rawTarget = requestLine[1];
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            // Names are lower-cased; a repeated header keeps its last value, because QMap::insert
            // replaces.
            request.headers.insert(name, value);
            // Without a Content-Length header the body is read as empty.
            if (name == "content-length")
                length = value.toLongLong();
        }
        // Waits for the full body. For example, with headerEnd at 100 and a length of 20, 124
        // bytes are needed.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Drops the consumed request so the loop can parse the next request on the same
        // connection.
        buffer.remove(0, headerEnd + 4 + length);

        const qsizetype question = request.rawTarget.indexOf('?');
        // The split happens on the raw target before decoding. An encoded '?' in the path
        // therefore stays part of the decoded path.
        request.path =
            QUrl::fromPercentEncoding(question < 0 ? request.rawTarget : request.rawTarget.left(question));
        if (question >= 0) {
            // Pairs are split on raw & and = before decoding, so encoded ones inside a value do
            // not split it. fromPercentEncoding leaves '+' as a plus sign.
            for (const QByteArray& part : request.rawTarget.mid(question + 1).split('&')) {
                const qsizetype equals = part.indexOf('=');
                request.query.append(
                    {QUrl::fromPercentEncoding(equals < 0 ? part : part.left(equals)),
                     QUrl::fromPercentEncoding(equals < 0 ? QByteArray() : part.mid(equals + 1))});
            }
        }
        // Recorded before any reply is chosen, so held, dropped and unrouted requests are counted
        // too.
        m_requests.append(request);

        const CannedReply reply = replyFor(request);
        // Writes nothing and moves on to any further buffered request, leaving the client to wait.
        if (reply.hold)
            continue;
        if (reply.drop) {
            // Resets the connection; the rest of the buffer is not processed.
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        // Content-Length always comes from the body actually sent.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        out += reply.body;
        socket->write(out);
    }
}

CannedReply RecordingServer::replyFor(const RecordedRequest& request) {
    auto it = m_routes.find(routeKey(request.method, request.path));
    if (it == m_routes.end() || it->empty())
        return CannedReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no route")}});
    CannedReply reply = it->front();
    // The last reply is never popped, so it answers every later request to the route.
    if (it->size() > 1)
        it->pop_front();
    return reply;
}

} // namespace test
