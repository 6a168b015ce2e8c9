/*
 * Listens on a loopback port the system picks and, for each client connection, buffers bytes until
 * one whole HTTP request (headers plus a Content-Length body) has arrived. The request's path,
 * without its query, is recorded; if it ends with a registered suffix the client gets that canned
 * JSON reply and is disconnected, otherwise the request is rewritten with Connection: close and
 * relayed over a fresh upstream socket whose bytes are copied back. url() sends clients to the
 * proxy by swapping only the port of the upstream URL.
 */
#include "tests/support/FaultProxy.h"

#include <QTcpSocket>
#include <algorithm>

namespace test {

FaultProxy::FaultProxy(QUrl upstream) : m_upstream(std::move(upstream)) {
    // Port 0 lets the system choose a free port, which url() reads back through serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

QUrl FaultProxy::url() const {
    QUrl url = m_upstream;
    // Scheme, host and path stay those of the upstream, so an upstream at port 54321 with the
    // proxy on 40000 gives the same URL at port 40000.
    url.setPort(m_server.serverPort());
    return url;
}

void FaultProxy::fail(const QByteArray& pathSuffix, int status, const QByteArray& body) {
    // insert replaces any fault already set for the same suffix.
    m_faults.insert(pathSuffix, Fault{status, body});
}

int FaultProxy::requestsTo(const QByteArray& pathSuffix) const {
    // Every recorded path counts, faulted or relayed; the suffix "/verify" matches
    // "/auth/v1/verify".
    return static_cast<int>(std::count_if(m_paths.begin(), m_paths.end(),
                                          [&](const QByteArray& path) { return path.endsWith(pathSuffix); }));
}

void FaultProxy::accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // The buffer is freed when the client socket is destroyed, which follows its deleteLater
        // on disconnect.
        auto* buffer = new QByteArray;
        connect(client, &QObject::destroyed, [buffer] { delete buffer; });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
            buffer->append(client->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            // Once a request has been answered or relayed, the "forwarded" property makes later
            // readyRead signals on this connection do nothing.
            if (headerEnd < 0 || client->property("forwarded").toBool())
                return;
            const QByteArray head = buffer->left(headerEnd);
            qsizetype length = 0;
            // The header name is matched case-insensitively and mid(15) skips the 15 characters of
            // "content-length:"; without the header the body length is zero.
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // Headers ending at offset 100 with Content-Length 20 need at least 124 bytes:
            // headers, the four separator bytes and the body.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            client->setProperty("forwarded", true);
            // The request line "GET /a/b?x=1 HTTP/1.1" gives the path "/a/b".
            const QByteArray path = head.left(head.indexOf('\r')).split(' ').value(1).split('?').value(0);
            m_paths.append(path);
            // When several suffixes match, the first one met in hash order answers.
            for (auto it = m_faults.constBegin(); it != m_faults.constEnd(); ++it) {
                if (!path.endsWith(it.key()))
                    continue;
                ++m_served;
                client->write(
                    "HTTP/1.1 " + QByteArray::number(it->status) +
                    " Fault\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(it->body.size()) + "\r\n\r\n" + it->body);
                client->disconnectFromHost();
                return;
            }
            // One request per connection both ways, so nothing needs to be parsed after this one.
            QByteArray request;
            // Trimming drops each line's trailing \r, so every kept line is re-ended with CRLF and
            // any Connection header is left out.
            for (QByteArray line : head.split('\n')) {
                line = line.trimmed();
                if (!line.toLower().startsWith("connection:"))
                    request += line + "\r\n";
            }
            // Forcing Connection: close makes the upstream end the connection after its reply,
            // which fires the disconnected handler that closes the client.
            request += "Connection: close\r\n\r\n" + buffer->mid(headerEnd + 4);
            // Parented to the client, the upstream socket is deleted along with it.
            auto* upstream = new QTcpSocket(client);
            connect(upstream, &QTcpSocket::connected, upstream,
                    [upstream, request] { upstream->write(request); });
            connect(upstream, &QTcpSocket::readyRead, client,
                    [upstream, client] { client->write(upstream->readAll()); });
            connect(upstream, &QTcpSocket::disconnected, client, [upstream, client] {
                // The last bytes may arrive together with the close.
                client->write(upstream->readAll());
                client->disconnectFromHost();
            });
            connect(upstream, &QTcpSocket::errorOccurred, client,
                    [client](QAbstractSocket::SocketError error) {
                        // A close after the reply is the normal end; anything else (nothing listening) drops
                        // the client's connection as a dead server would.
                        if (error != QAbstractSocket::RemoteHostClosedError)
                            client->abort();
                    });
            upstream->connectToHost(m_upstream.host(), static_cast<quint16>(m_upstream.port()));
        });
    }
}

} // namespace test
