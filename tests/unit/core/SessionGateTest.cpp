/*
 * Tests the session gate's three outcomes (signedOut, needsSecondStep, ready), the opening hold
 * and the device identity kept in the secure store. GateFixture gives the gate a GateBackend of
 * two callbacks: one says whether a session exists, and a coroutine records the parameters it was
 * sent and returns whatever status the test set. Timed waits run on a ManualClock, so tests move
 * time forward explicitly and overlapping calls can be staged in a fixed order. Tests count reads
 * and writes on the fake store to show that DeviceIdentity reads its id once, replaces an invalid
 * one once and keeps the value in memory.
 */
#include "core/router/SessionGate.h"
#include "core/async/Clock.h"
#include "core/router/OpeningHold.h"
#include "core/security/DeviceIdentity.h"
#include "tests/support/FakeSecureStore.h"
#include "tests/support/TestSupport.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// backend() captures this, and identity refers to store, so the fixture must outlive any gate
// built from it.
struct GateFixture {
    test::FakeSecureStore store;
    DeviceIdentity identity{store};
    bool signedIn = true;
    // Called on each status request; each case swaps it to shape the reply or to throw.
    std::function<QJsonValue()> status;
    // Parameters of the latest status call, kept so tests can see what the gate sent.
    QJsonObject lastParams;

    // The first callback answers whether a session exists. The second stands in for the status
    // call and records its parameters before returning status().
    GateBackend backend() {
        return GateBackend{[this] { return signedIn; },
                           [this](QJsonObject params) -> QCoro::Task<QJsonValue> {
                               lastParams = params;
                               co_return status();
                           }};
    }
};

QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Only a JSON boolean true under second_factor_ok counts as verified. A string, a number, a reply
// that is not an object, or a thrown error all leave needsSecondStep, and no session gives
// signedOut.
TEST(SessionGate, RefreshOutcomes) {
    struct C {
        const char* name;
        bool signedIn;
        std::function<QJsonValue()> status;
        GateState expected;
    };
    const std::vector<C> cases{
        {"no session", false, [] { return json("{}"); }, GateState::signedOut},
        {"verified", true, [] { return json(R"({"second_factor_ok": true})"); }, GateState::ready},
        {"not verified", true, [] { return json(R"({"second_factor_ok": false})"); },
         GateState::needsSecondStep},
        {"text true is not verified", true, [] { return json(R"({"second_factor_ok": "true"})"); },
         GateState::needsSecondStep},
        {"number 1 is not verified", true, [] { return json(R"({"second_factor_ok": 1})"); },
         GateState::needsSecondStep},
        {"reply not a map", true, [] { return QJsonValue(QStringLiteral("ok")); },
         GateState::needsSecondStep},
        {"call fails", true, []() -> QJsonValue { throw std::runtime_error("offline"); },
         GateState::needsSecondStep},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        GateFixture f;
        f.signedIn = c.signedIn;
        f.status = c.status;
        SessionGate gate(f.backend(), f.identity);
        // A new gate reports loading until its first refresh completes.
        EXPECT_EQ(gate.state(), GateState::loading);
        test::await(gate.refresh());
        EXPECT_EQ(gate.state(), c.expected);
    }
}

// Two refreshes that both end in ready emit changed once, because only a change of state notifies.
TEST(SessionGate, SendsTheInstallationIdAndNotifiesOnlyOnChange) {
    GateFixture f;
    f.status = [] { return json(R"({"second_factor_ok": true})"); };
    SessionGate gate(f.backend(), f.identity);
    int notifications = 0;
    QObject::connect(&gate, &SessionGate::changed, [&] { ++notifications; });
    test::await(gate.refresh());
    test::await(gate.refresh());
    EXPECT_EQ(notifications, 1);
    // The id goes out as p_installation_id and matches the value DeviceIdentity stored, so the
    // gate obtained it from the identity.
    const QString sent = f.lastParams.value(QStringLiteral("p_installation_id")).toString();
    EXPECT_TRUE(DeviceIdentity::isValidUuid(sent));
    EXPECT_EQ(f.store.values[QStringLiteral("panelwise.installation_id")], sent);
}

// When the identity cannot be read, the gate ends in needsSecondStep, even though the status reply
// says verified.
TEST(SessionGate, FailingSecureStoreCountsAsNotVerified) {
    GateFixture f;
    f.store.failing = true;
    f.status = [] { return json(R"({"second_factor_ok": true})"); };
    SessionGate gate(f.backend(), f.identity);
    test::await(gate.refresh());
    EXPECT_EQ(gate.state(), GateState::needsSecondStep);
}

// Order matters here. Refresh A starts and waits on the clock. After sign-out, refresh B completes
// with signedOut. When A's delayed reply of verified finally arrives, it must not overwrite B's
// newer result.
TEST(SessionGate, SignOutDuringAStatusCallIsNotOverridden) {
    GateFixture f;
    ManualClock clock;
    SessionGate gate(GateBackend{[&] { return f.signedIn; },
                                 [&](QJsonObject) -> QCoro::Task<QJsonValue> {
                                     co_await clock.delay(std::chrono::seconds(1));
                                     co_return json(R"({"second_factor_ok": true})");
                                 }},
                     f.identity);
    // Not awaited yet: this task stays suspended in clock.delay until the clock is advanced.
    auto pending = gate.refresh();
    f.signedIn = false;
    test::await(gate.refresh());
    EXPECT_EQ(gate.state(), GateState::signedOut);
    // Releases the first call's delay, so its ready reply arrives after the sign-out.
    clock.advance(std::chrono::seconds(1));
    test::await(std::move(pending));
    EXPECT_EQ(gate.state(), GateState::signedOut);
}

// The hold lasts exactly 1500 ms: it still holds at 1499 and ends at 1500, and changed fires once.
TEST(OpeningHold, EndsAfter1500Milliseconds) {
    ManualClock clock;
    OpeningHold hold(clock);
    int notifications = 0;
    QObject::connect(&hold, &OpeningHold::changed, [&] { ++notifications; });
    clock.advance(std::chrono::milliseconds(1499));
    EXPECT_TRUE(hold.holding());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(hold.holding());
    EXPECT_EQ(notifications, 1);
}

// A store whose reads wait on the clock, so two first calls really overlap.
class SlowStore final : public platform::SecureStore {
  public:
    // Reads and writes wait 10 ms of the manual clock before reaching the inner fake, so two
    // callers can both be waiting at once; remove goes straight through.
    explicit SlowStore(Clock& clock) : clock(clock) {}
    Clock& clock;
    test::FakeSecureStore inner;
    bool isKeychainBacked() const override { return true; }
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await clock.delay(std::chrono::milliseconds(10));
        co_return co_await inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        co_await clock.delay(std::chrono::milliseconds(10));
        co_await inner.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override { co_await inner.remove(key); }
};

// A valid stored id is returned unchanged and held in memory: two calls make one read and no
// write.
TEST(DeviceIdentity, KeepsAValidIdentifierWithoutRewriting) {
    test::FakeSecureStore store;
    const QString stored = QStringLiteral("0b8f3c52-6a1e-4d0e-9c3a-2f1e5d7b9a10");
    store.values[QStringLiteral("panelwise.installation_id")] = stored;
    DeviceIdentity identity(store);
    EXPECT_EQ(test::await(identity.installationId()), stored);
    EXPECT_EQ(test::await(identity.installationId()), stored);
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.reads, 1);
}

// Each bad value (wrong shape, empty, one character short, wrapped in braces) is replaced by a new
// valid 36-character lowercase id, written once and then served from memory.
TEST(DeviceIdentity, ReplacesAnInvalidIdentifierOnce) {
    for (const char* bad : {"not-a-uuid", "", "0b8f3c52-6a1e-4d0e-9c3a-2f1e5d7b9a1",
                            "{0b8f3c52-6a1e-4d0e-9c3a-2f1e5d7b9a10}"}) {
        SCOPED_TRACE(bad);
        test::FakeSecureStore store;
        store.values[QStringLiteral("panelwise.installation_id")] = QString::fromUtf8(bad);
        DeviceIdentity identity(store);
        const QString fresh = test::await(identity.installationId());
        EXPECT_TRUE(DeviceIdentity::isValidUuid(fresh));
        EXPECT_EQ(fresh.size(), 36);
        EXPECT_EQ(fresh, fresh.toLower());
        EXPECT_EQ(fresh.at(14), QLatin1Char('4')); // version 4
        EXPECT_EQ(store.values[QStringLiteral("panelwise.installation_id")], fresh);
        EXPECT_EQ(test::await(identity.installationId()), fresh);
        // The repeat call is served from memory, so reads and writes each stay at one.
        EXPECT_EQ(store.reads, 1);
        EXPECT_EQ(store.writes, 1);
    }
}

// A coroutine function, not a capturing lambda: the lambda object would die before the coroutine.
QCoro::Task<void> fetchInto(DeviceIdentity& identity, QString& out) {
    out = co_await identity.installationId();
}

// Both calls start before the slow read ends, and advancing 50 ms releases every 10 ms delay. One
// read, one write and equal ids show the second caller waited on the first call's work rather than
// starting its own.
TEST(DeviceIdentity, OverlappingFirstCallsShareOneIdentifier) {
    ManualClock clock;
    SlowStore store(clock);
    DeviceIdentity identity(store);
    QString first, second;
    auto a = fetchInto(identity, first);
    auto b = fetchInto(identity, second);
    clock.advance(std::chrono::milliseconds(50));
    test::await(std::move(a));
    test::await(std::move(b));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(store.inner.reads, 1);
    EXPECT_EQ(store.inner.writes, 1);
    // Later calls get the held value again (and nothing was moved out of it).
    EXPECT_EQ(test::await(identity.installationId()), first);
    EXPECT_EQ(test::await(identity.installationId()), first);
}

// A store error reaches the caller as SecureStoreError and is not held, so once the store works
// again the next call produces a valid id.
TEST(DeviceIdentity, StoreFailureFailsTheCallerAndIsRetriedLater) {
    test::FakeSecureStore store;
    store.failing = true;
    DeviceIdentity identity(store);
    EXPECT_THROW(test::await(identity.installationId()), platform::SecureStoreError);
    store.failing = false;
    EXPECT_TRUE(DeviceIdentity::isValidUuid(test::await(identity.installationId())));
}

} // namespace
