#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

// A handle to one scheduled callback. Copies share the timer; cancelling any copy cancels it.
// Dropping a handle does not cancel the timer.
class TimerHandle {
  public:
    TimerHandle() = default;
    void cancel();
    bool active() const;

  private:
    friend class QtClock;
    friend class ManualClock;
    struct State {
        bool active = true;
        std::function<void()> cancel;
    };
    explicit TimerHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// Every timer and wait of the application logic goes through a Clock, so that tests can run
// minutes of waiting in virtual time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs `callback` once on the UI thread after `duration`.
    virtual TimerHandle after(std::chrono::milliseconds duration, std::function<void()> callback) = 0;
    // Completes after `duration`.
    QCoro::Task<void> delay(std::chrono::milliseconds duration);
};

// Real time on the event loop.
class QtClock final : public Clock {
  public:
    QDateTime now() const override;
    TimerHandle after(std::chrono::milliseconds duration, std::function<void()> callback) override;

  private:
    QObject m_timers;
};

// Virtual time for tests: nothing fires until advance() moves past its due time.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    // Handles that outlive the clock become inert.
    ~ManualClock() override;
    QDateTime now() const override { return m_now; }
    TimerHandle after(std::chrono::milliseconds duration, std::function<void()> callback) override;
    // Moves time forward, firing due callbacks in due order (callbacks may schedule more).
    void advance(std::chrono::milliseconds duration);
    int pendingTimers() const;

  private:
    struct Entry {
        std::shared_ptr<TimerHandle::State> state;
        std::function<void()> callback;
    };
    QDateTime m_now;
    std::multimap<std::pair<qint64, quint64>, Entry> m_queue; // (due ms, sequence) -> entry
    quint64 m_sequence = 0;
};
