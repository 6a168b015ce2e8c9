/*
 * Measures each turn of the UI thread's loop: the event filter starts a turn on the first event
 * after a wake, and the dispatcher's aboutToBlock and awake signals end it in turnEnds(). A
 * watchdog thread polls meanwhile and, once a turn passes the threshold, flags it and copies the
 * delivery in progress, because the busy UI thread cannot record it then. The atomics carry the
 * turn's start and number between the threads, and m_deliveryMutex guards the deliveries both of
 * them read.
 */
#include "core/async/StallMonitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcStall, "panelwise.stall")

namespace {

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

StallMonitor::StallMonitor(std::chrono::milliseconds threshold, QObject* parent)
    : QObject(parent), m_threshold(std::max(threshold, std::chrono::milliseconds(1))) {
    // Every wait and every iteration of a loop ends the turn before it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        // Direct connections run turnEnds on the UI thread at the moment the dispatcher signals,
        // without posting an event.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StallMonitor::turnEnds,
                Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &StallMonitor::turnEnds,
                Qt::DirectConnection);
    }
    QCoreApplication::instance()->installEventFilter(this);
    m_watchdog = std::thread([this] { watch(); });
}

// The filter goes first so no more deliveries change state; notifying wakes the watchdog before
// its period ends, and join waits for it before the members it reads are destroyed.
StallMonitor::~StallMonitor() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    {
        const std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_watchdog.join();
}

std::unique_ptr<StallMonitor> StallMonitor::fromEnvironment(QObject* parent) {
    bool given = false;
    // Unset, non-numeric, zero or negative values give no monitor; PANELWISE_STALL_MS=200 gives a
    // 200 ms threshold.
    const int ms = qEnvironmentVariableIntValue(kVariable, &given);
    if (!given || ms <= 0)
        return nullptr;
    return std::make_unique<StallMonitor>(std::chrono::milliseconds(ms), parent);
}

void StallMonitor::reset() {
    m_count = 0;
    m_longest = {};
}

bool StallMonitor::eventFilter(QObject* watched, QEvent* event) {
    Delivery delivery{watched->metaObject()->className(), watched->objectName(), int(event->type())};
    // m_turn is raised before the start time is stored, so a watchdog that reads a nonzero start
    // then reads this turn's number.
    if (m_busySinceNs.load() == 0) {
        // The loop has just woken up: this event begins a turn.
        m_turn.fetch_add(1);
        m_busySinceNs.store(steadyNs());
        m_beganWith = delivery;
    }
    const std::lock_guard lock(m_deliveryMutex);
    m_current = std::move(delivery);
    return false;
}

void StallMonitor::turnEnds() {
    // Exchanging to 0 ends the turn once; a later signal with no event in between finds 0 and
    // returns.
    const long long since = m_busySinceNs.exchange(0);
    if (since == 0)
        return;
    const auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(steadyNs() - since));
    const bool flagged = m_flaggedTurn.load() == m_turn.load();
    if (!flagged && duration < m_threshold)
        return;

    Stall stall;
    stall.duration = duration;
    {
        const std::lock_guard lock(m_deliveryMutex);
        // Without the watchdog's copy (it had no chance to run), the turn's last event stands in.
        stall.during = describe(flagged ? m_during : m_current);
    }
    stall.beganWith = describe(m_beganWith);
    ++m_count;
    if (stall.duration >= m_longest.duration)
        m_longest = stall;
    qCWarning(lcStall).noquote() << QStringLiteral(
                                        "event loop stalled for %1 ms during %2; the turn began with %3")
                                        .arg(stall.duration.count())
                                        .arg(stall.during, stall.beganWith);
    Q_EMIT stalled(stall);
}

void StallMonitor::watch() {
    // Polls four times per threshold: 200 ms gives 50 ms, while 3 ms divides to 0 and is raised to
    // 1 ms.
    const auto period = std::max(std::chrono::milliseconds(1), m_threshold / 4);
    const long long thresholdNs = std::chrono::nanoseconds(m_threshold).count();
    std::unique_lock stop(m_stopMutex);
    while (!m_stopping) {
        m_stopSignal.wait_for(stop, period);
        if (m_stopping)
            break;
        const long long since = m_busySinceNs.load();
        const unsigned long long turn = m_turn.load();
        if (since == 0 || m_flaggedTurn.load() == turn || steadyNs() - since < thresholdNs)
            continue;
        const std::lock_guard lock(m_deliveryMutex);
        // The turn may have ended (and another begun) since it was read.
        if (m_busySinceNs.load() != since)
            continue;
        m_during = m_current;
        m_flaggedTurn.store(turn);
    }
}

QString StallMonitor::describe(const Delivery& delivery) {
    if (!delivery.className)
        return QStringLiteral("nothing");
    // Event types without a name in the enum are printed as their numbers.
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(delivery.eventType);
    QString text = QStringLiteral("%1 to %2")
                       .arg(type ? QString::fromLatin1(type) : QString::number(delivery.eventType),
                            QString::fromLatin1(delivery.className));
    if (!delivery.objectName.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(delivery.objectName);
    return text;
}
