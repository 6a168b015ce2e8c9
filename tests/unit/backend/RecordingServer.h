#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace test {

// One request as the server received it. Header names are lower case.
struct RecordedRequest {
    QByteArray method;
    QString path;                             // decoded
    QByteArray rawTarget;                     // path and query exactly as sent
    QList<std::pair<QString, QString>> query; // decoded pairs, in order
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString& key) const;
    QJsonValue json() const;
};

// What a route answers. `hold` never answers (for time-outs); `drop` closes the connection.
struct CannedReply {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;
    bool drop = false;

    static CannedReply json(int status, const QJsonValue& value);
    static CannedReply text(int status, QByteArray body, QByteArray contentType = "text/plain");
    static CannedReply empty(int status);
    static CannedReply held();
    static CannedReply dropped();
    CannedReply& withHeader(QByteArray name, QByteArray value);
};

// A loopback HTTP/1.1 server that records every request and answers from canned replies per
// "METHOD /decoded/path". Replies queued for a route are used in order; the last one repeats.
class RecordingServer : public QObject {
  public:
    RecordingServer();
    ~RecordingServer() override;

    QUrl baseUrl() const;
    void on(const QByteArray& method, const QString& path, CannedReply reply);
    // Forgets every reply queued for the route, then queues this one.
    void set(const QByteArray& method, const QString& path, CannedReply reply);

    void forget(const QByteArray& method, const QString& path);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const { return requestsTo(method, path).size(); }
    const RecordedRequest& last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

  private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    CannedReply replyFor(const RecordedRequest& request);

    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QMap<QString, std::deque<CannedReply>> m_routes;
    QList<RecordedRequest> m_requests;
};

} // namespace test
