/*
 * Tests the dependency Container and the ManualClock. Providers hand out shared values.
 * AsyncProvider and AsyncFamily entries load through coroutines and are observed through Watch
 * handles, whose lifetimes together with EntryLife decide when an entry is disposed of.
 * ManualClock makes loads finish exactly when the test calls advance. invalidate, overrideWith,
 * liveKeys and isAlive let the tests check reloads, fakes and disposal.
 */
#include "core/container/Container.h"
#include "core/async/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
    int value = 0;
};

// The factory receives the container, so it could read other entries.
const Provider<Counter> counterProvider{[](Container&) { return std::make_shared<Counter>(); }};

// read returns the same shared instance every time, and an override in one container leaves every
// other container untouched.
TEST(Container, KeptAliveEntriesAreSharedAndCanBeOverridden) {
    Container container;
    auto a = container.read(counterProvider);
    a->value = 7;
    EXPECT_EQ(container.read(counterProvider)->value, 7);
    EXPECT_EQ(container.read(counterProvider).get(), a.get());

    Container other;
    auto fake = std::make_shared<Counter>(Counter{42});
    other.overrideWith(counterProvider, fake);
    EXPECT_EQ(other.read(counterProvider)->value, 42);
}

struct Loads {
    ManualClock clock;
    std::map<QString, int> calls;
};

TEST(Container, KeyedEntriesShareAKeyAndAreDisposedWhenUnwatched) {
    Loads loads;
    const AsyncFamily<QString, QString> family{[&loads](Container&, QString key) -> QCoro::Task<QString> {
        ++loads.calls[key];
        co_await loads.clock.delay(std::chrono::milliseconds(5));
        co_return key.toUpper();
    }};
    Container container;
    {
        // Two watches on "a" share one entry and one load, while "b" gets its own.
        auto first = container.watch(family, QStringLiteral("a"));
        auto second = container.watch(family, QStringLiteral("a"));
        auto other = container.watch(family, QStringLiteral("b"));
        EXPECT_TRUE(first.isLoading());
        int changes = 0;
        // The handler is connected after loading began, so the single change counted is the load
        // completing.
        QObject::connect(first.notifier(), &AsyncEntryBase::changed, [&] { ++changes; });
        loads.clock.advance(std::chrono::milliseconds(5));
        EXPECT_FALSE(first.isLoading());
        EXPECT_EQ(first.data(), QStringLiteral("A"));
        EXPECT_EQ(second.data(), QStringLiteral("A"));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(loads.calls[QStringLiteral("a")], 1);
        EXPECT_EQ(container.liveKeys(family), 2);
        { auto moved = std::move(other); }
        EXPECT_EQ(container.liveKeys(family), 1);
    }
    // A keyed entry is disposed of once nothing watches it, so watching "a" again starts a second
    // load.
    EXPECT_EQ(container.liveKeys(family), 0);
    auto again = container.watch(family, QStringLiteral("a"));
    EXPECT_EQ(loads.calls[QStringLiteral("a")], 2);
}

// invalidate starts a second load. The first takes 20 ms and the second 5 ms, so after 30 ms the
// first's late result of 1 must be ignored and the data stays 2.
TEST(Container, InvalidateReloadsAndIgnoresTheStaleLoad) {
    ManualClock clock;
    int generation = 0;
    const AsyncProvider<int> provider{[&](Container&) -> QCoro::Task<int> {
        const int mine = ++generation;
        // The first load is slower than the second, so it finishes last.
        co_await clock.delay(std::chrono::milliseconds(mine == 1 ? 20 : 5));
        co_return mine;
    }};
    Container container;
    auto watch = container.watch(provider);
    container.invalidate(provider);
    clock.advance(std::chrono::milliseconds(30));
    EXPECT_EQ(watch.data(), 2);
    EXPECT_EQ(generation, 2);
}

// An exception thrown by a load is kept as the entry's error with no data, and other keys are
// unaffected.
TEST(Container, ErrorsAreHeldAsTheEntryState) {
    const AsyncFamily<int, int> family{[](Container&, int key) -> QCoro::Task<int> {
        if (key < 0)
            throw std::runtime_error("negative");
        co_return key * 2;
    }};
    Container container;
    auto bad = container.watch(family, -1);
    auto good = container.watch(family, 3);
    test::waitUntil([&] { return !bad.isLoading() && !good.isLoading(); });
    EXPECT_TRUE(bad.error());
    EXPECT_FALSE(bad.data());
    EXPECT_EQ(good.data(), 6);
    EXPECT_FALSE(good.error());
}

TEST(Container, OverriddenFamilyLoadsTheTestValue) {
    const AsyncFamily<int, int> family{[](Container&, int) -> QCoro::Task<int> { co_return 1; }};
    Container container;
    // The override replaces the loader for every key, so key 5 loads as 105 instead of 1.
    container.overrideWith(family, std::function<QCoro::Task<int>(Container&, int)>(
                                       [](Container&, int key) -> QCoro::Task<int> { co_return key + 100; }));
    auto watch = container.watch(family, 5);
    test::waitUntil([&] { return !watch.isLoading(); });
    EXPECT_EQ(watch.data(), 105);
}

struct LifeCase {
    const char* name;
    bool keyed;
    EntryLife life;
    int loadsAfterRewatch;
    bool shownAtOnceOnRewatch;
};

// Watches once until loaded, lets go, and watches again: what a screen closed and reopened sees.
TEST(Container, AnEntryOutlivesItsWatchesOnlyWhenItsLifeSaysSo) {
    // With the default life a single provider is kept (one load, shown at once), while a keyed
    // entry is disposed of and loads again.
    const LifeCase cases[] = {
        {"single entry, default life", false, AsyncProvider<int>{}.life, 1, true},
        {"single entry while watched", false, EntryLife::whileWatched, 2, false},
        {"keyed entry, default life", true, AsyncFamily<int, int>{}.life, 2, false},
        {"keyed entry kept", true, EntryLife::untilContainerGoes, 1, true},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        int loads = 0;
        const auto load = [&]() -> QCoro::Task<int> {
            const int mine = ++loads;
            co_await clock.delay(std::chrono::milliseconds(5));
            co_return mine * 10;
        };
        const AsyncProvider<int> single{[&](Container&) { return load(); }, c.life};
        const AsyncFamily<int, int> family{[&](Container&, int) { return load(); }, c.life};
        Container container;
        // Both kinds share one load counter, and each value is loads * 10, so the data shows which
        // load produced it.
        const auto watch = [&] { return c.keyed ? container.watch(family, 7) : container.watch(single); };
        const auto alive = [&] {
            return c.keyed ? container.liveKeys(family) == 1 : container.isAlive(single);
        };
        {
            Watch<int> first = watch();
            clock.advance(std::chrono::milliseconds(5));
            EXPECT_EQ(first.data(), 10);
        }
        // After the first watch is released the entry survives only if its life keeps it, and only
        // then is the value shown at once.
        EXPECT_EQ(alive(), c.shownAtOnceOnRewatch);
        Watch<int> again = watch();
        EXPECT_EQ(again.isLoading(), !c.shownAtOnceOnRewatch);
        clock.advance(std::chrono::milliseconds(5));
        EXPECT_EQ(loads, c.loadsAfterRewatch);
        EXPECT_EQ(again.data(), c.loadsAfterRewatch * 10);
    }
}

// A kept entry finishes loading with no watchers. invalidate then reports loading while keeping
// the old value, so changes counts 2: one when the reload starts and one when the new value
// arrives.
TEST(Container, AKeptKeyIsLoadedAgainOnlyWhenInvalidated) {
    ManualClock clock;
    int loads = 0;
    const AsyncFamily<QString, int> family{[&](Container&, QString) -> QCoro::Task<int> {
                                               const int mine = ++loads;
                                               co_await clock.delay(std::chrono::milliseconds(5));
                                               co_return mine;
                                           },
                                           EntryLife::untilContainerGoes};
    Container container;
    { auto seen = container.watch(family, QStringLiteral("a")); }
    clock.advance(std::chrono::milliseconds(5));
    // Loaded with nobody watching any more, and still there for the next screen.
    auto watch = container.watch(family, QStringLiteral("a"));
    EXPECT_FALSE(watch.isLoading());
    EXPECT_EQ(watch.data(), 1);

    int changes = 0;
    QObject::connect(watch.notifier(), &AsyncEntryBase::changed, [&] { ++changes; });
    container.invalidate(family, QStringLiteral("a"));
    EXPECT_TRUE(watch.isLoading());
    EXPECT_EQ(watch.data(), 1) << "the old value stays until the new one arrives";
    clock.advance(std::chrono::milliseconds(5));
    EXPECT_EQ(watch.data(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(loads, 2);
}

// An entry released while loading is disposed of, so invalidate has nothing to reload. The new
// watch starts load 2 (5 ms), and load 1's result at 20 ms is dropped.
TEST(Container, AnEntryLetGoWhileLoadingDropsItsLateResult) {
    ManualClock clock;
    int loads = 0;
    const AsyncProvider<int> provider{[&](Container&) -> QCoro::Task<int> {
                                          const int mine = ++loads;
                                          co_await clock.delay(std::chrono::milliseconds(mine == 1 ? 20 : 5));
                                          co_return mine;
                                      },
                                      EntryLife::whileWatched};
    Container container;
    { auto gone = container.watch(provider); }
    EXPECT_FALSE(container.isAlive(provider));
    container.invalidate(provider); // nothing to reload
    auto watch = container.watch(provider);
    clock.advance(std::chrono::milliseconds(30));
    EXPECT_EQ(watch.data(), 2);
    EXPECT_EQ(loads, 2);
}

// Timers fire in due order within one advance. The timer added at 10 ms is due at 15 and still
// fires inside advance(29), and the cancelled one at 20 never fires.
TEST(ManualClock, FiresInDueOrderAndHonoursCancel) {
    ManualClock clock;
    std::vector<int> fired;
    clock.after(std::chrono::milliseconds(30), [&] { fired.push_back(30); });
    clock.after(std::chrono::milliseconds(10), [&] {
        fired.push_back(10);
        clock.after(std::chrono::milliseconds(5), [&] { fired.push_back(15); });
    });
    auto cancelled = clock.after(std::chrono::milliseconds(20), [&] { fired.push_back(20); });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.active());
    clock.advance(std::chrono::milliseconds(29));
    EXPECT_EQ(fired, (std::vector<int>{10, 15}));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(fired, (std::vector<int>{10, 15, 30}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

QCoro::Task<void> waitThenMark(Clock& clock, bool& done) {
    co_await clock.delay(std::chrono::seconds(90));
    done = true;
}

TEST(ManualClock, DelayResumesOnlyWhenTimeHasPassed) {
    ManualClock clock;
    bool done = false;
    // A QCoro task starts at once and runs up to the delay, so it needs no awaiting to move
    // forward when the clock advances.
    auto task = waitThenMark(clock, done);
    clock.advance(std::chrono::seconds(89));
    EXPECT_FALSE(done);
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(done);
}

} // namespace
