/*
 * Tests the event-loop stall monitor. A watchdog notices when one turn of the loop runs past a
 * threshold, emits stalled with a description of what was being dispatched, logs it under its own
 * category, and keeps a count and the longest stall. StallLog captures that category's log lines
 * by installing a message handler for the length of a test. fromEnvironment builds a monitor only
 * when an environment variable holds a positive threshold.
 */
#include "core/async/StallMonitor.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QList>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The lines logged under the monitor's category while it lives.
struct StallLog {
    // Static because the handler is a captureless lambda, which can become a QtMessageHandler
    // function pointer only if it reaches its state through statics.
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;
    StallLog() {
        lines.clear();
        // Keeps the previous handler so messages from other categories still reach it and the
        // destructor can put it back.
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (context.category && QByteArray(context.category) == "panelwise.stall")
                    lines << text;
                else if (previous)
                    previous(type, context, text);
            });
    }
    ~StallLog() { qInstallMessageHandler(previous); }
};

TEST(StallMonitor, ATurnBusyPastTheThresholdIsLoggedOnceNamingWhatWasRunning) {
    StallLog log;
    // A 20 ms threshold, which the busy turn below is made to exceed.
    StallMonitor monitor(20ms);
    QList<StallMonitor::Stall> stalls;
    QObject::connect(&monitor, &StallMonitor::stalled,
                     [&](const StallMonitor::Stall& stall) { stalls << stall; });

    QObject busy;
    busy.setObjectName(QStringLiteral("busyReceiver"));
    bool noticed = false;
    // Queued with zero delay on busy, so the running event is a meta-call to that object, which
    // the monitor names in during.
    QTimer::singleShot(0, &busy, [&] {
        // Busy until the watchdog has noticed the stall (bounded), whatever the machine's speed.
        const QDeadlineTimer limit(20000);
        while (!monitor.stallInProgress() && !limit.hasExpired()) {
        }
        // Records that the watchdog flagged the stall while this turn was still running.
        noticed = monitor.stallInProgress();
    });
    // Waits up to 30 s for both the signal and the busy handler's confirmation; settle then lets
    // queued work finish before the counts are read.
    ASSERT_TRUE(test::waitUntil([&] { return !stalls.isEmpty() && noticed; }, 30000));
    test::settle();

    // Exactly one stall names busyReceiver, so a single long turn is reported once, not once per
    // watchdog check.
    int naming = 0;
    for (const StallMonitor::Stall& stall : stalls)
        naming += stall.during.contains(QStringLiteral("busyReceiver")) ? 1 : 0;
    EXPECT_EQ(naming, 1);
    const StallMonitor::Stall& first = stalls.first();
    EXPECT_EQ(first.during, QStringLiteral("MetaCall to QObject \"busyReceiver\""));
    // count matches the stalls emitted, and stallInProgress is cleared once the long turn has
    // ended.
    EXPECT_EQ(monitor.count(), stalls.size());
    EXPECT_EQ(monitor.longest().during.isEmpty(), false);
    EXPECT_FALSE(monitor.stallInProgress());

    int logged = 0;
    for (const QString& line : StallLog::lines)
        logged += line.contains(QStringLiteral("\"busyReceiver\"")) ? 1 : 0;
    EXPECT_EQ(logged, 1) << StallLog::lines.join(QLatin1Char('\n')).toStdString();

    // reset brings the count and the longest stall's duration back to zero.
    monitor.reset();
    EXPECT_EQ(monitor.count(), 0);
    EXPECT_EQ(monitor.longest().duration, 0ms);
}

// With a one-hour threshold, twenty quick timer turns produce no stall and no log line.
TEST(StallMonitor, TurnsUnderTheThresholdAreNotStalls) {
    StallLog log;
    StallMonitor monitor(std::chrono::hours(1));
    int ran = 0;
    QObject receiver;
    for (int i = 0; i < 20; ++i)
        QTimer::singleShot(0, &receiver, [&] { ++ran; });
    ASSERT_TRUE(test::waitUntil([&] { return ran == 20; }));
    test::settle();
    EXPECT_EQ(monitor.count(), 0);
    EXPECT_FALSE(monitor.stallInProgress());
    EXPECT_TRUE(StallLog::lines.isEmpty());
}

// Only 50 gives a monitor, with a 50 ms threshold. Unset, zero, negative, non-numeric and empty
// values all give nullptr.
TEST(StallMonitor, OnlyAPositiveThresholdInTheEnvironmentSwitchesItOn) {
    struct Case {
        std::optional<QByteArray> value;
        std::optional<std::chrono::milliseconds> threshold;
    };
    // The old value and whether the variable existed are both saved, because set-but-empty and
    // unset are different states to restore.
    const QByteArray saved = qgetenv(StallMonitor::kVariable);
    const bool wasSet = qEnvironmentVariableIsSet(StallMonitor::kVariable);
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{QByteArray("50"), 50ms},
                          Case{QByteArray("0"), std::nullopt}, Case{QByteArray("-5"), std::nullopt},
                          Case{QByteArray("soon"), std::nullopt}, Case{QByteArray(""), std::nullopt}}) {
        if (c.value)
            qputenv(StallMonitor::kVariable, *c.value);
        else
            qunsetenv(StallMonitor::kVariable);
        const std::unique_ptr<StallMonitor> monitor = StallMonitor::fromEnvironment();
        EXPECT_EQ(monitor != nullptr, c.threshold.has_value()) << c.value.value_or("(unset)").constData();
        if (monitor && c.threshold)
            EXPECT_EQ(monitor->threshold(), *c.threshold);
    }
    // Puts the variable back as it was before the loop changed it.
    if (wasSet)
        qputenv(StallMonitor::kVariable, saved);
    else
        qunsetenv(StallMonitor::kVariable);
}

} // namespace
