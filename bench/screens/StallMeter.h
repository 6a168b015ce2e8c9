#pragma once

#include "core/async/StallMonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

// Ticks every millisecond; the longest gap between ticks beyond that is the longest stall. Beside it
// the app's stall monitor counts the stalls over its threshold (PANELWISE_STALL_MS, else 50 ms) and
// says what was running during the longest.
class StallMeter {
  public:
    StallMeter() : m_monitor(threshold()) {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    static std::chrono::milliseconds threshold() {
        bool given = false;
        const int ms = qEnvironmentVariableIntValue(StallMonitor::kVariable, &given);
        return std::chrono::milliseconds(given && ms > 0 ? ms : 50);
    }
    void start() {
        m_longest = 0;
        m_monitor.reset();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs() {
        m_timer.stop();
        return m_longest / 1e6;
    }
    // Stalls over the monitor's threshold since start().
    int stalls() const { return m_monitor.count(); }
    const StallMonitor::Stall& longestStall() const { return m_monitor.longest(); }

  private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    StallMonitor m_monitor;
};

// One line under a sample's figures: how many stalls the monitor counted per sample (median and
// most) and what was running during the longest of all. `Sample` has `stalls` and `longest`.
template <typename Sample> void printStalls(const std::vector<Sample>& samples) {
    if (samples.empty())
        return;
    std::vector<int> counts;
    const Sample* worst = &samples.front();
    for (const Sample& s : samples) {
        counts.push_back(s.stalls);
        if (s.longest.duration > worst->longest.duration)
            worst = &s;
    }
    std::sort(counts.begin(), counts.end());
    std::printf("%-40s stalls over %lld ms: %d (max %d)", "",
                static_cast<long long>(StallMeter::threshold().count()), counts[counts.size() / 2],
                counts.back());
    if (worst->stalls > 0)
        std::printf("; longest %lld ms during %s", static_cast<long long>(worst->longest.duration.count()),
                    worst->longest.during.toUtf8().constData());
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace bench
