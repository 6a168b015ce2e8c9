#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QEvent;

// Notices every turn of the UI thread's event loop that runs longer than a threshold (a stall: the
// window cannot answer the user meanwhile) and says what was running: the event being delivered
// when a watchdog thread noticed the stall, and the event that began the turn.
//
// A turn runs from the first event delivered after the loop woke up to the loop's next wait or
// iteration; a nested loop (a dialog, a test's wait) starts turns of its own. Each stall is logged
// once, as it ends, under the category "panelwise.stall", and reported through stalled().
//
// Off unless asked for: fromEnvironment() builds one only when PANELWISE_STALL_MS names a threshold
// in milliseconds, so a normal run installs no event filter and starts no thread.
class StallMonitor final : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kVariable = "PANELWISE_STALL_MS";

    struct Stall {
        std::chrono::milliseconds duration{0};
        // "<event type> to <class> "<object name>"", e.g. Timer to QTimer "retryTimer".
        QString during;
        QString beganWith;
    };

    // Watches the event loop of the calling thread, which must be the application's thread.
    explicit StallMonitor(std::chrono::milliseconds threshold, QObject* parent = nullptr);
    ~StallMonitor() override;

    // A monitor when PANELWISE_STALL_MS holds a positive number of milliseconds, otherwise none.
    static std::unique_ptr<StallMonitor> fromEnvironment(QObject* parent = nullptr);

    std::chrono::milliseconds threshold() const { return m_threshold; }
    int count() const { return m_count; }
    // The longest stall so far (a zero duration when there was none).
    const Stall& longest() const { return m_longest; }
    // Forgets the stalls counted so far.
    void reset();
    // True from the moment the watchdog notices a turn over the threshold until that turn ends.
    bool stallInProgress() const {
        return m_flaggedTurn.load() == m_turn.load() && m_busySinceNs.load() != 0;
    }

  Q_SIGNALS:
    void stalled(const StallMonitor::Stall& stall);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Delivery {
        const char* className = nullptr;
        QString objectName;
        int eventType = 0;
    };

    void turnEnds();
    void watch();
    static QString describe(const Delivery& delivery);

    const std::chrono::milliseconds m_threshold;
    int m_count = 0;
    Stall m_longest;

    // Written by the UI thread, read by the watchdog.
    std::atomic<long long> m_busySinceNs{0}; // 0 while the loop waits
    std::atomic<unsigned long long> m_turn{0};
    std::atomic<unsigned long long> m_flaggedTurn{~0ULL};
    std::mutex m_deliveryMutex;
    Delivery m_current;   // the event being delivered (guarded)
    Delivery m_beganWith; // the first event of this turn (UI thread only)
    Delivery m_during;    // copied by the watchdog when it flags the turn (guarded)

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::thread m_watchdog;
};
