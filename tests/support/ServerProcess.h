#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

namespace test {

// A real panelwise-server on a free loopback port with a fresh data directory, for tests whose
// behaviour crosses the wire. Stopped (and its data removed) when the object goes.
class ServerProcess {
  public:
    explicit ServerProcess(QStringList extraArguments = {});
    ~ServerProcess();

    bool running() const { return m_url.isValid(); }
    // Kills the server at once, as a crash or a pulled cable would: no reply is finished.
    void stop();
    QUrl baseUrl() const { return m_url; }
    QString dataDir() const { return m_dir.path(); }
    // The server's outbox, newest first: [{"id","to","subject","body","sent_at"}].
    QJsonArray mail() const;
    // The first run of `digits` digits in the newest message to `to` (empty when none).
    QString latestCode(const QString& to, int digits = 6) const;
    // The first http(s) link in the newest message to `to`.
    QString latestLink(const QString& to) const;
    // The newest message to `to` whose subject contains `subject`.
    std::optional<QJsonObject> lastMail(const QString& to, const QString& subject) const;
    // Opens an address as a browser would (no key, no redirect followed) and answers its Location.
    QString redirectOf(const QUrl& address) const;
    // Moves the server's clock forward (the server runs with its test clock on).
    bool advanceClock(int seconds) const;

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QUrl m_url;
};

} // namespace test
