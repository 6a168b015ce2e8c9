/*
 * Gives each caller the installation identifier: a cached value when there is one, otherwise a
 * single shared load that reads the secure store and writes a new UUID when the stored one is
 * missing or malformed. Callers that arrive during a load wait on its Pending object and get its
 * result or its exception.
 */
#include "core/security/DeviceIdentity.h"

#include "platform/SecureStore.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QUuid>

// The outcome of the one load in flight, shared by everyone who asked meanwhile.
class DeviceIdentity::Pending final : public QObject {
    Q_OBJECT
  public:
    // Set only when the load succeeded.
    std::optional<QString> id;
    // Set when the load threw. It is rethrown to every waiter.
    std::exception_ptr error;
    bool finished = false;
  Q_SIGNALS:
    // Emitted once, after finished is set.
    void done();
};

DeviceIdentity::DeviceIdentity(platform::SecureStore& store) : m_store(store) {}
DeviceIdentity::~DeviceIdentity() = default;

bool DeviceIdentity::isValidUuid(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return form.match(text).hasMatch();
}

QCoro::Task<QString> DeviceIdentity::installationId() {
    // co_return copies explicitly: QCoro 0.8 moves from an lvalue given to co_return.
    if (m_id)
        co_return QString(*m_id);
    if (m_pending) {
        // This copy keeps the Pending alive after m_pending is cleared.
        std::shared_ptr<Pending> pending = m_pending;
        // Waits only if the load is still running, so it never waits for a done signal that has
        // already fired.
        if (!pending->finished)
            co_await qCoro(pending.get(), &Pending::done);
        if (pending->error)
            std::rethrow_exception(pending->error);
        co_return QString(*pending->id);
    }
    auto pending = std::make_shared<Pending>();
    // Later calls find this Pending and join it instead of starting a second read.
    m_pending = pending;
    try {
        QString id = co_await load();
        m_id = id;
        pending->id = id;
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->finished = true;
    // Cleared before waking the waiters, so calls after this one see m_id or, after a failure,
    // start a new load.
    if (m_pending == pending)
        m_pending.reset();
    Q_EMIT pending->done();
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return QString(*pending->id);
}

QCoro::Task<QString> DeviceIdentity::load() {
    const QString key = QString::fromLatin1(kStoreKey);
    const std::optional<QString> stored = co_await m_store.read(key);
    // A stored value that is not in UUID form is replaced and overwritten.
    if (stored && isValidUuid(*stored))
        co_return *stored;
    // createUuid gives a random UUID, written without braces so it passes isValidUuid when read
    // back.
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // If the write throws, the exception reaches every caller and nothing is cached.
    co_await m_store.write(key, fresh);
    co_return fresh;
}

#include "DeviceIdentity.moc"
