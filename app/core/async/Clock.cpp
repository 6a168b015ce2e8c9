/*
 * Timers for the two clocks: after() returns a handle sharing a State with the scheduled callback,
 * where active marks a timer that has neither fired nor been cancelled and cancel holds how the
 * clock unschedules it. QtClock backs each callback with a single-shot QTimer parented to
 * m_timers, while ManualClock keeps callbacks in a queue that advance() drains in due order.
 */
#include "core/async/Clock.h"

#include <QPointer>
#include <QTimer>
#include <coroutine>

// Clearing active before running cancel makes a second cancel, or a cancel after firing, do
// nothing; a default-constructed handle has no state and is ignored.
void TimerHandle::cancel() {
    if (m_state && m_state->active) {
        m_state->active = false;
        if (m_state->cancel)
            m_state->cancel();
        m_state->cancel = nullptr;
    }
}

bool TimerHandle::active() const {
    return m_state && m_state->active;
}

namespace {
struct DelayAwaiter {
    Clock& clock;
    std::chrono::milliseconds duration;
    // A zero or negative wait completes at once without scheduling anything on the clock.
    bool await_ready() const noexcept { return duration.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle) {
        clock.after(duration, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<void> Clock::delay(std::chrono::milliseconds duration) {
    co_await DelayAwaiter{*this, duration};
}

QDateTime QtClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

TimerHandle QtClock::after(std::chrono::milliseconds duration, std::function<void()> callback) {
    auto state = std::make_shared<TimerHandle::State>();
    auto* timer = new QTimer(&m_timers);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [state, timer, callback = std::move(callback)] {
        timer->deleteLater();
        if (!state->active)
            return;
        state->active = false;
        state->cancel = nullptr;
        callback();
    });
    state->cancel = [guard] {
        if (guard)
            guard->deleteLater();
    };
    timer->start(duration);
    return TimerHandle(state);
}

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

ManualClock::~ManualClock() {
    for (auto& [key, entry] : m_queue) {
        entry.state->active = false;
        entry.state->cancel = nullptr;
    }
}

TimerHandle ManualClock::after(std::chrono::milliseconds duration, std::function<void()> callback) {
    auto state = std::make_shared<TimerHandle::State>();
    // Negative durations clamp to now: at 1000 ms, after(-5ms) is due at 1000.
    const qint64 due = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, duration.count());
    // The sequence breaks ties, so two timers due in the same millisecond fire in the order they
    // were scheduled.
    const auto key = std::make_pair(due, m_sequence++);
    m_queue.emplace(key, Entry{state, std::move(callback)});
    state->cancel = [this, key] { m_queue.erase(key); };
    return TimerHandle(state);
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    const qint64 target = m_now.toMSecsSinceEpoch() + duration.count();
    // Each due entry is taken out before its callback runs and begin() is read again, so a
    // callback that schedules another timer due within the target also fires during this advance.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        auto node = m_queue.extract(m_queue.begin());
        Entry entry = std::move(node.mapped());
        // now() equals the entry's due time while its callback runs.
        m_now = QDateTime::fromMSecsSinceEpoch(node.key().first, Qt::UTC);
        entry.state->active = false;
        entry.state->cancel = nullptr;
        entry.callback();
    }
    m_now = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
}

int ManualClock::pendingTimers() const {
    return static_cast<int>(m_queue.size());
}
