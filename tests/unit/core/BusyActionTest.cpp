/*
 * Tests runBusy and nextSignalWhile, helpers that tie coroutine work to the lifetime of an owning
 * QObject. runBusy is driven by work delayed on a ManualClock, and Record logs each hook call in
 * order. nextSignalWhile is awaited inside a coroutine started with QCoro::connect on an anchor
 * object. Both tests loop over case tables and wait through test::waitUntil.
 */
#include "core/async/BusyAction.h"
#include "core/async/Clock.h"
#include "core/async/SignalWait.h"
#include "tests/support/TestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Work that ends after one virtual second, with 7 or with a failure.
QCoro::Task<int> later(ManualClock* clock, bool fail) {
    // The work resumes only when the test advances the ManualClock by one second.
    co_await clock->delay(1s);
    if (fail)
        throw std::runtime_error("refused");
    co_return 7;
}

// Everything a busy operation told its owner, in order.
struct Record {
    QStringList steps;
    // The hooks capture this, so the Record must outlive the busy operation.
    BusyHooks hooks() {
        return BusyHooks{
            [this](bool busy) { steps << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); },
            [this](std::exception_ptr) { steps << QStringLiteral("failure"); }};
    }
};

TEST(BusyAction, ReportsBusyResultOrFailureAndIdleWhileTheOwnerLives) {
    struct Case {
        const char* name;
        bool fail;
        bool ownerGoes;
        QStringList steps;
    };
    // Once the owner is destroyed before the work ends, no result, failure or idle is reported,
    // only busy and work.
    const Case cases[] = {
        {"success", false, false, {u"busy"_s, u"work"_s, u"done 7"_s, u"idle"_s}},
        {"failure", true, false, {u"busy"_s, u"work"_s, u"failure"_s, u"idle"_s}},
        {"owner gone before success", false, true, {u"busy"_s, u"work"_s}},
        {"owner gone before failure", true, true, {u"busy"_s, u"work"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        Record record;
        auto owner = std::make_unique<QObject>();
        runBusy(
            owner.get(), record.hooks(),
            [&record, &clock, fail = c.fail] {
                // Called only once the owner is marked busy.
                record.steps << QStringLiteral("work");
                return later(&clock, fail);
            },
            [&record](int value) { record.steps << QStringLiteral("done %1").arg(value); });
        if (c.ownerGoes)
            owner.reset();
        clock.advance(1s);
        // After enough steps have arrived, processEvents flushes anything still queued, so an
        // extra step would show up in the comparison.
        ASSERT_TRUE(test::waitUntil([&] { return record.steps.size() >= c.steps.size(); }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(record.steps, c.steps);
    }
}

class Emitter : public QTimer {}; // any QObject with a signal the test can fire by hand

TEST(SignalWait, EndsOnTheSignalOrWhenTheOwnerOrSenderGoes) {
    struct Case {
        const char* name;
        int action; // 0: the signal fires, 1: the owner goes, 2: the sender goes
        bool expected;
    };
    // The wait yields true when the signal fires and false when either the owner or the sender is
    // destroyed first.
    const Case cases[] = {{"signal", 0, true}, {"owner destroyed", 1, false}, {"sender destroyed", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        auto sender = std::make_unique<Emitter>();
        std::optional<bool> result;
        auto wait = [](QObject* o, Emitter* s, std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await nextSignalWhile(o, s, &QTimer::timeout);
        };
        QObject anchor;
        // QCoro::connect starts the task and ties its completion to anchor; the empty callback
        // ignores the result.
        QCoro::connect(wait(owner.get(), sender.get(), &result), &anchor, [] {});
        QCoreApplication::processEvents();
        // After one pass of the event loop the wait must still be pending.
        EXPECT_FALSE(result.has_value());
        if (c.action == 0) {
            // A zero-interval single-shot timer emits timeout on a later pass of the event loop.
            sender->setInterval(0);
            sender->setSingleShot(true);
            sender->start();
        } else if (c.action == 1) {
            owner.reset();
        } else {
            sender.reset();
        }
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 2000));
        EXPECT_EQ(*result, c.expected);
    }
}

} // namespace
