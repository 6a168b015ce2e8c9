/*
 * Sends reads, writes and removals either to the system keychain through QtKeychain jobs or, when
 * no keychain is reachable, to FallbackSecureFile for the permitted keys only. The choice is made
 * on the first call and cached, unless the second constructor fixed it. Each keychain call builds
 * its job on the coroutine frame, runs it through run, and turns a job error into
 * SecureStoreError. A missing entry reads as nullopt and counts as removed.
 */
#include "host/plugins/QtKeychainSecureStore.h"

#include <QCoroSignal>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

namespace host {

namespace {

// Starts the job from the event loop, after the caller has begun waiting for its end, so
// that a job that finishes at once is not missed.
QCoro::Task<void> run(QKeychain::Job& job) {
    // The job lives on the caller's coroutine frame, so it must not delete itself when it
    // finishes.
    job.setAutoDelete(false);
    QTimer::singleShot(0, &job, &QKeychain::Job::start);
    // Resumes once the job emits finished; the caller then reads error() and the data from the
    // same job.
    co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job& job) {
    throw platform::SecureStoreError(job.errorString().toStdString());
}

} // namespace

// On Linux, a keychain counts as available when the session bus has one of the three services
// registered now or can start one on demand. On every other system a keychain is assumed.
bool QtKeychainSecureStore::keychainAvailable() {
#ifdef Q_OS_LINUX
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* dbus = bus.interface();
    const QStringList services{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                               QStringLiteral("org.kde.kwalletd6")};
    for (const QString& service : services) {
        if (dbus->isServiceRegistered(service).value())
            return true;
    }
    // An activatable service is not running yet, but the bus starts it on the first call.
    const QStringList activatable = dbus->activatableServiceNames().value();
    for (const QString& service : services) {
        if (activatable.contains(service))
            return true;
    }
    return false;
#else
    return true;
#endif
}

QString QtKeychainSecureStore::defaultFallbackFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("local-store"));
}

QtKeychainSecureStore::QtKeychainSecureStore() : fallback_(defaultFallbackFolder()) {}

QtKeychainSecureStore::QtKeychainSecureStore(bool keychainBacked, QString fallbackFolder)
    : keychainBacked_(keychainBacked), fallback_(std::move(fallbackFolder)) {}

bool QtKeychainSecureStore::keychainBacked() const {
    // mutable lets this const method store the answer, so the session bus is asked at most once.
    if (!keychainBacked_)
        keychainBacked_ = keychainAvailable();
    return *keychainBacked_;
}

bool QtKeychainSecureStore::isKeychainBacked() const {
    return keychainBacked();
}

FallbackSecureFile& QtKeychainSecureStore::fallbackFor(const QString& key) {
    // Throws before the file is touched for every key except the two that isFallbackKey accepts.
    if (!isFallbackKey(key))
        throw platform::SecureStoreError("no keychain is available, and this value is not kept outside one");
    return fallback_;
}

QCoro::Task<std::optional<QString>> QtKeychainSecureStore::read(QString key) {
    if (!keychainBacked())
        co_return fallbackFor(key).read(key);
    QKeychain::ReadPasswordJob job(serviceName());
    job.setKey(key);
    co_await run(job);
    // A missing entry is an ordinary absent value, not an error.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail(job);
    co_return job.textData();
}

QCoro::Task<void> QtKeychainSecureStore::write(QString key, QString value) {
    if (!keychainBacked()) {
        fallbackFor(key).write(key, value);
        co_return;
    }
    QKeychain::WritePasswordJob job(serviceName());
    job.setKey(key);
    job.setTextData(value);
    co_await run(job);
    if (job.error() != QKeychain::NoError)
        fail(job);
}

QCoro::Task<void> QtKeychainSecureStore::remove(QString key) {
    if (!keychainBacked()) {
        fallbackFor(key).remove(key);
        co_return;
    }
    QKeychain::DeletePasswordJob job(serviceName());
    job.setKey(key);
    co_await run(job);
    // Removing an entry that does not exist counts as success.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail(job);
}

} // namespace host
