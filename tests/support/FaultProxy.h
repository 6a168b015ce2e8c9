#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

namespace test {

// Stands between the app and a real server, passing every request through, except requests whose
// path ends with a chosen suffix, which get a canned reply instead. For the faults a real server
// cannot be made to show (an outside service that is down, say). One request per connection.
class FaultProxy final : public QObject {
    Q_OBJECT
  public:
    explicit FaultProxy(QUrl upstream);

    QUrl url() const;
    // Until cleared, requests whose path ends with `pathSuffix` get `status` with a JSON `body`.
    void fail(const QByteArray& pathSuffix, int status, const QByteArray& body);
    void clear() { m_faults.clear(); }
    int faultsServed() const { return m_served; }
    // How many requests (passed through or answered) had a path ending with `pathSuffix`.
    int requestsTo(const QByteArray& pathSuffix) const;

  private:
    void accept();

    struct Fault {
        int status;
        QByteArray body;
    };
    QUrl m_upstream;
    QTcpServer m_server;
    QHash<QByteArray, Fault> m_faults;
    int m_served = 0;
    QList<QByteArray> m_paths;
};

} // namespace test
