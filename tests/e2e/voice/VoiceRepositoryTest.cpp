/*
 * Drives VoiceRepository end to end against a locally started server, reached through a fault
 * proxy that can answer the consent procedure with a chosen status and body. Each test signs up a
 * fresh account in SetUp, then grants and withdraws consents. It checks three views: what load
 * reports, what the profile row on the server holds, and what withdrawal queue is left in the fake
 * keychain. Building a new repository over the same keychain stands for an app restart. Retry
 * waits run on a manual clock that the tests advance by hand, while the client's session keeps
 * real time.
 */
#include "tests/support/FakeSecureStore.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "core/errors/AppFailure.h"
#include "data/SecureWithdrawalStore.h"
#include "data/VoiceRepository.h"

#include <QDateTime>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Turns a UTF-8 literal into a QString; used for ids, keys and JSON field names throughout.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Passed both to the server's command line and to the client's settings, so the two agree on the
// key.
const char* kAnonKey = "e2e-anon-key";
// Shared by every signUp and by the later sign-in, so the first account can be signed back into.
const char* kPassword = "correct-horse-battery";
// Only requests to this path are faked by the proxy, which is why consentOnServer can still read
// the profile row while consents are refused.
const QByteArray kRecordPath = "/rpc/record_consent";
// A refusal that is not a dropped connection: sent at once, never retried.
const QByteArray kRefused = R"({"code":"42501","message":"permission denied"})";

// The optional from byId is dereferenced without a check; the tests pass only engine ids they
// expect it to resolve.
SpeechEngine engine(const char* id) {
    return *SpeechEngine::byId(s(id));
}

// Runs a task to its end in the background, so a test can move the clock meanwhile.
struct Running {
    // Set once the task has ended, whether it succeeded or threw AppFailure, so a test can poll it
    // for completion.
    bool finished = false;
    std::optional<AppFailure> failure;
};

// Started without being awaited, this coroutine keeps running while the test advances the clock.
// The shared_ptr parameter keeps Running alive for both the coroutine and the test.
QCoro::Task<void> runInBackground(QCoro::Task<void> task, std::shared_ptr<Running> run) {
    try {
        // The failure is stored instead of rethrown, so the test can inspect its kind after the
        // fact.
        co_await std::move(task);
    } catch (const AppFailure& f) {
        run->failure = f;
    }
    run->finished = true;
}

// A signed-in candidate's client on a real local server, reached through a proxy that can refuse
// the consent procedure; withdrawals are kept in a fake keychain that outlives each repository.
class VoiceRepositoryTest : public ::testing::Test {
  protected:
    // Each step needs the one before it: the proxy needs the server's URL, the client talks only
    // to the proxy, the account needs an initialized client, and the repository is built last.
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        proxy = std::make_unique<test::FaultProxy>(server.baseUrl());
        BackendSettings settings;
        settings.baseUrl = proxy->url();
        settings.anonKey = s(kAnonKey);
        settings.confirmLink = s("panelwise://login-callback");
        // The session has its own store, apart from the keychain the queue uses, so clearing the
        // keychain in a test leaves the sign-in intact.
        client = std::make_shared<BackendClient>(settings, &sessionStore, realTime);
        test::await(client->initialize());
        email = signUp(s("voice"));
        // Read right after sign-up because queue entries are keyed by this id, as entry() shows.
        userId = client->currentSession()->userId();
        repository = makeRepository();
    }

    QString signUp(const QString& who) {
        // The millisecond timestamp makes each address new, so repeated runs never sign up an
        // existing account.
        const QString address = s("%1.%2@example.org").arg(who).arg(QDateTime::currentMSecsSinceEpoch());
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(test::await(client->signUp(address, s(kPassword))));
        return address;
    }

    // A repository as a fresh start of the app makes it, over the same keychain.
    std::unique_ptr<VoiceRepository> makeRepository() {
        // Only the withdrawal store is new. The client, the keychain and the manual clock carry
        // over, so a queue written by the earlier repository is read again.
        return std::make_unique<VoiceRepository>(client, std::make_unique<SecureWithdrawalStore>(&keychain),
                                                 clock);
    }

    // Returns the consent the repository reports after recording it; it throws AppFailure when the
    // proxy refuses or the reply is not an object.
    VoiceConsent grant(const char* purpose, const char* version, const char* engineId) {
        return test::await(repository->recordConsent(true, s(purpose), s(version), engine(engineId)));
    }

    // Microphone and Google's and Microsoft's speech-to-text, all on record.
    void grantEverything() {
        // The cloud consent is granted twice: web_chrome adds "google" and web_edge adds
        // "microsoft", so the engine chosen decides which provider is recorded.
        grant("voice", "voice-2026-11", "web_chrome");
        grant("cloud_speech", "cloud-speech-2026-11", "web_chrome");
        const VoiceConsent consent = grant("cloud_speech", "cloud-speech-2026-11", "web_edge");
        ASSERT_TRUE(consent.cloudAgreed(s("google")) && consent.cloudAgreed(s("microsoft")));
    }

    // What the server holds, read without any queue in between.
    VoiceConsent consentOnServer() {
        // single() expects exactly one profile row for this user. Its two columns are turned into
        // the same VoiceConsent type load returns, so the two compare with EXPECT_EQ.
        const QJsonObject row = test::await(client->from(s("profiles"))
                                                .select(s("consent_recording_version,consent_cloud_speech"))
                                                .eq(s("id"), QJsonValue(userId))
                                                .single());
        return VoiceConsent::from(row.value(s("consent_cloud_speech")),
                                  row.value(s("consent_recording_version")));
    }

    // Returns nullopt when the store's key is absent; the tests read that as nothing left queued.
    std::optional<QJsonObject> keptQueue() const {
        const auto it = keychain.values.find(SecureWithdrawalStore::key());
        if (it == keychain.values.end())
            return std::nullopt;
        return QJsonDocument::fromJson(it->second.toUtf8()).object();
    }

    // Builds the queue shape kept in the keychain: an object keyed by user id, holding a voice
    // flag and a provider-to-engine map. For example, entry(false, {google: web_chrome}) is what a
    // refused cloud withdrawal leaves.
    QJsonObject entry(bool voice, const QJsonObject& cloud = {}) const {
        return QJsonObject{{userId, QJsonObject{{s("voice"), voice}, {s("cloud"), cloud}}}};
    }

    // Withdrawals that the server refuses outright stay queued, without waiting on the clock.
    void refuseConsents() { proxy->fail(kRecordPath, 403, kRefused); }

    // Email confirmation is off, so signUp yields a session at once and SetUp can read its user
    // id.
    test::ServerProcess server{{s("--anon-key"), s(kAnonKey), s("--confirm-email"), s("off")}};
    std::unique_ptr<test::FaultProxy> proxy;
    test::FakeSecureStore sessionStore;
    // Holds the withdrawal queue across makeRepository calls; tests read its values and write
    // count and can make it fail.
    test::FakeSecureStore keychain;
    QtClock realTime;  // the server keeps real time, and so does the client's session
    ManualClock clock; // the repository's waits between retries
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<VoiceRepository> repository;
    QString email;
    QString userId;
};

// Signed out, load gives the defaults, and no withdrawal writes to the keychain or leaves anything
// queued.
TEST_F(VoiceRepositoryTest, SignedOutGivesTheDefaultsAndWithdrawsNothing) {
    test::await(client->signOut());
    const VoiceSettings settings = test::await(repository->load());
    EXPECT_EQ(settings.prefs, VoicePrefs());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_FALSE(settings.unsaved);
    EXPECT_FALSE(repository->currentUserId());
    test::await(repository->savePrefs(VoicePrefs().copyWith({.rate = 1.2})));
    test::await(repository->withdrawVoice());
    test::await(repository->withdrawCloudSpeech(s("google"), engine("web_chrome")));
    EXPECT_FALSE(test::await(repository->hasUnsavedWithdrawal()));
    // Zero writes shows the queue was never touched, not merely emptied afterwards.
    EXPECT_EQ(keychain.writes, 0);
    EXPECT_FALSE(keptQueue());
}

// A new account starts with default preferences and no consent. After a save and two grants, a
// second load must return exactly what was stored.
TEST_F(VoiceRepositoryTest, LoadGivesBackTheSavedPreferencesAndTheRecordedConsent) {
    VoiceSettings settings = test::await(repository->load());
    EXPECT_EQ(settings.prefs, VoicePrefs());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_FALSE(settings.unsaved);
    EXPECT_EQ(repository->currentUserId(), userId);

    const VoicePrefs prefs = VoicePrefs().copyWith({.mode = AnswerMode::voiceOnly,
                                                    .accent = s("us"),
                                                    .rate = 1.2,
                                                    .thinkSeconds = 30,
                                                    .speechLocale = s("en-FR")});
    test::await(repository->savePrefs(prefs));

    VoiceConsent consent = grant("voice", "voice-2026-11", "web_chrome");
    EXPECT_TRUE(consent.voiceAgreed());
    // Recording consent alone does not let the chrome engine run; the cloud consent for its
    // provider is needed too.
    EXPECT_FALSE(consent.allows(engine("web_chrome")));
    consent = grant("cloud_speech", "cloud-speech-2026-11", "web_chrome");
    EXPECT_TRUE(consent.cloudAgreed(s("google")));
    EXPECT_TRUE(consent.allows(engine("web_chrome")));
    EXPECT_FALSE(consent.allows(engine("web_edge")));

    settings = test::await(repository->load());
    EXPECT_EQ(settings.prefs, prefs);
    EXPECT_EQ(settings.consent, consent);
    EXPECT_FALSE(settings.unsaved);
}

// A recording version other than the current one is stored and reported as is, but voiceAgreed
// stays false, both from the grant and after load.
TEST_F(VoiceRepositoryTest, AnOlderRecordingVersionIsKeptButNotAgreed) {
    const VoiceConsent consent = grant("voice", "voice-2025-01", "web_chrome");
    EXPECT_EQ(consent.recordingVersion, s("voice-2025-01"));
    EXPECT_FALSE(consent.voiceAgreed());
    const VoiceSettings settings = test::await(repository->load());
    EXPECT_EQ(settings.consent.recordingVersion, s("voice-2025-01"));
    EXPECT_FALSE(settings.consent.voiceAgreed());
}

TEST_F(VoiceRepositoryTest, AReplyThatIsNotAnObjectIsAFailure) {
    // Each body is valid JSON under status 200 but not an object, and every one must make the
    // grant fail.
    for (const char* body : {R"("voice-2026-11")", "[]", "null", "3"}) {
        SCOPED_TRACE(body);
        proxy->fail(kRecordPath, 200, body);
        EXPECT_THROW(grant("voice", "voice-2026-11", "web_chrome"), AppFailure);
    }
}

TEST_F(VoiceRepositoryTest, AnAcceptedWithdrawalLeavesNothingQueued) {
    grantEverything();
    test::await(repository->withdrawCloudSpeech(s("google"), engine("web_chrome")));
    // Withdrawing one provider leaves the other provider's consent on the server.
    EXPECT_FALSE(consentOnServer().cloud.contains(s("google")));
    EXPECT_TRUE(consentOnServer().cloudAgreed(s("microsoft")));
    test::await(repository->withdrawVoice());
    // Withdrawing the recording consent also clears the remaining cloud consent: the server row
    // equals an empty VoiceConsent.
    EXPECT_EQ(consentOnServer(), VoiceConsent());
    EXPECT_FALSE(keptQueue());
    EXPECT_FALSE(test::await(repository->hasUnsavedWithdrawal()));
    const VoiceSettings settings = test::await(repository->load());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_FALSE(settings.unsaved);
}

TEST_F(VoiceRepositoryTest, AnUnsentRecordingWithdrawalMasksTheConsentAndSurvivesARestart) {
    grantEverything();
    refuseConsents();
    // The refusal surfaces as AppFailure, yet the withdrawal is kept as a voice entry with an
    // empty cloud map.
    EXPECT_THROW(test::await(repository->withdrawVoice()), AppFailure);
    EXPECT_EQ(keptQueue(), entry(true));

    // The server still has every consent, but this device no longer uses any of them.
    VoiceSettings settings = test::await(repository->load());
    EXPECT_TRUE(consentOnServer().voiceAgreed());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_TRUE(settings.unsaved);

    // A new repository over the same keychain stands for a restart; the queue it reads still masks
    // the consent.
    repository = makeRepository();
    EXPECT_TRUE(test::await(repository->hasUnsavedWithdrawal()));
    settings = test::await(repository->load());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_TRUE(settings.unsaved);

    proxy->clear();
    // With the proxy cleared, this load sends the queued withdrawal, so the server row is emptied
    // and unsaved turns false in the same call.
    settings = test::await(repository->load());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_FALSE(settings.unsaved);
    EXPECT_EQ(consentOnServer(), VoiceConsent());
    EXPECT_FALSE(keptQueue());
    EXPECT_FALSE(test::await(repository->hasUnsavedWithdrawal()));
}

// Each case refuses the send and checks which engine is kept beside the provider. The engine given
// is swapped for one tied to the provider: google with web_edge is queued as web_chrome, microsoft
// with no engine as web_edge, and an unknown provider keeps nothing and throws nothing.
TEST_F(VoiceRepositoryTest, ACloudWithdrawalIsQueuedWithTheProvidersOwnEngine) {
    struct Case {
        const char* provider;
        std::optional<const char*> engine;
        std::optional<const char*> queued; // none: nothing is queued
    };
    const Case cases[] = {
        {"google", "web_edge", "web_chrome"},    {"google", "web_chrome", "web_chrome"},
        {"google", "android", "android"},        {"microsoft", std::nullopt, "web_edge"},
        {"apple", "web_on_device", "web_other"}, {"nokia", "web_chrome", std::nullopt},
    };
    refuseConsents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        // The keychain and repository are reset for each case, so one case's queue never merges
        // into the next.
        keychain.values.clear();
        repository = makeRepository();
        const std::optional<SpeechEngine> given = c.engine ? SpeechEngine::byId(s(*c.engine)) : std::nullopt;
        if (c.queued) {
            EXPECT_THROW(test::await(repository->withdrawCloudSpeech(s(c.provider), given)), AppFailure);
            EXPECT_EQ(keptQueue(), entry(false, QJsonObject{{s(c.provider), s(*c.queued)}}));
        } else {
            test::await(repository->withdrawCloudSpeech(s(c.provider), given));
            EXPECT_FALSE(keptQueue());
            EXPECT_FALSE(test::await(repository->hasUnsavedWithdrawal()));
        }
    }
}

// A queued recording withdrawal already covers the cloud consents, so the queue stays as it was.
// Even so, the keychain is written again and one more request meets the refusal.
TEST_F(VoiceRepositoryTest, ACloudWithdrawalBehindARecordingWithdrawalAddsNothingButIsStillSent) {
    refuseConsents();
    EXPECT_THROW(test::await(repository->withdrawVoice()), AppFailure);
    const int tried = proxy->faultsServed();
    // Reset so the check below counts only the cloud withdrawal's writes.
    keychain.writes = 0;
    EXPECT_THROW(test::await(repository->withdrawCloudSpeech(s("google"), engine("web_chrome"))), AppFailure);
    EXPECT_EQ(keptQueue(), entry(true));
    EXPECT_GT(keychain.writes, 0);
    EXPECT_EQ(proxy->faultsServed(), tried + 1);
}

// Each case plants a queue by hand and checks how a new repository reads it. Engines that are
// unknown or belong to another provider are swapped for the provider's own, while an unknown
// provider, broken JSON or another user's entry leaves nothing pending.
TEST_F(VoiceRepositoryTest, AKeptQueueIsReadWithUsableEnginesOnly) {
    struct Case {
        const char* name;
        QString kept;            // %1 is the user id
        QStringList stillAgreed; // providers whose consent load still shows
        bool voiceAgreed;
        bool unsaved;
    };
    // Trace of the second case: google is kept with web_edge, so load still masks google, only
    // microsoft remains, and the entry counts as unsaved.
    const Case cases[] = {
        {"unknown engine",
         s(R"({"%1":{"voice":false,"cloud":{"google":"nope"}}})"),
         {s("microsoft")},
         true,
         true},
        {"another provider's engine",
         s(R"({"%1":{"voice":false,"cloud":{"google":"web_edge"}}})"),
         {s("microsoft")},
         true,
         true},
        {"own engine",
         s(R"({"%1":{"voice":false,"cloud":{"microsoft":"web_edge"}}})"),
         {s("google")},
         true,
         true},
        {"unknown provider",
         s(R"({"%1":{"voice":false,"cloud":{"nokia":"web_chrome"}}})"),
         {s("google"), s("microsoft")},
         true,
         false},
        {"recording", s(R"({"%1":{"voice":true,"cloud":{"google":"web_chrome"}}})"), {}, false, true},
        {"not JSON", s(R"({"%1":{"voice":tru)"), {s("google"), s("microsoft")}, true, false},
        {"another user's",
         s(R"({"someone-else":{"voice":true,"cloud":{}}})"),
         {s("google"), s("microsoft")},
         true,
         false},
    };
    grantEverything();
    // Refusing the sends keeps each planted queue pending, so load shows the masked view.
    refuseConsents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keychain.values[SecureWithdrawalStore::key()] = QString(c.kept).replace(s("%1"), userId);
        repository = makeRepository();
        const VoiceSettings settings = test::await(repository->load());
        EXPECT_EQ(settings.unsaved, c.unsaved);
        EXPECT_EQ(settings.consent.voiceAgreed(), c.voiceAgreed);
        EXPECT_EQ(settings.consent.cloud.keys(), c.stillAgreed);
        EXPECT_EQ(test::await(repository->hasUnsavedWithdrawal()), c.unsaved);
    }
    // What was read is written back as read: Google with its own engine.
    keychain.values[SecureWithdrawalStore::key()] = QString(cases[1].kept).replace(s("%1"), userId);
    repository = makeRepository();
    test::await(repository->load());
    EXPECT_EQ(keptQueue(), entry(false, QJsonObject{{s("google"), s("web_chrome")}}));
}

// A pending withdrawal is sent ahead of a new grant; when that send is refused, the grant fails
// along with it.
TEST_F(VoiceRepositoryTest, AGrantFirstSendsTheOlderWithdrawalAndFailsWithIt) {
    grantEverything();
    refuseConsents();
    EXPECT_THROW(test::await(repository->withdrawVoice()), AppFailure);
    const int tried = proxy->faultsServed();
    EXPECT_THROW(grant("voice", "voice-2026-11", "web_chrome"), AppFailure);
    // Only the withdrawal went out; the grant was never sent.
    EXPECT_EQ(proxy->faultsServed(), tried + 1);

    proxy->clear();
    // The grant returns the consent as the server stores it after both requests, and the queue is
    // gone from the keychain.
    const VoiceConsent consent = grant("voice", "voice-2026-11", "web_chrome");
    // The withdrawal reached the server before the grant: the cloud consents are gone.
    EXPECT_TRUE(consent.voiceAgreed());
    EXPECT_TRUE(consent.cloud.isEmpty());
    EXPECT_EQ(consentOnServer(), consent);
    EXPECT_FALSE(keptQueue());
}

// Queue entries are keyed by user id. Another account neither sees nor sends them, and they stay
// in the keychain until the first user signs back in.
TEST_F(VoiceRepositoryTest, WithdrawalsWaitForTheUserWhoMadeThem) {
    grantEverything();
    refuseConsents();
    EXPECT_THROW(test::await(repository->withdrawVoice()), AppFailure);
    proxy->clear();

    test::await(client->signOut());
    // The repository was built before this sign-up and follows the client's current user.
    signUp(s("other"));
    const VoiceSettings other = test::await(repository->load());
    EXPECT_FALSE(other.unsaved);
    EXPECT_FALSE(test::await(repository->hasUnsavedWithdrawal()));
    EXPECT_EQ(keptQueue(), entry(true));

    test::await(client->signOut());
    test::await(client->signInWithPassword(email, s(kPassword)));
    EXPECT_TRUE(consentOnServer().voiceAgreed());
    // Sends the kept queue for the user now signed in; true allows retries on dropped connections.
    test::await(repository->sendWithdrawals(true));
    EXPECT_EQ(consentOnServer(), VoiceConsent());
    EXPECT_FALSE(keptQueue());
}

// With the keychain failing, the queue is held only for this run: it still masks the consent and
// is sent by the next load that reaches the server.
TEST_F(VoiceRepositoryTest, WithoutAKeychainTheQueueStillWorksForThisRun) {
    grantEverything();
    keychain.failing = true;
    refuseConsents();
    EXPECT_THROW(test::await(repository->withdrawVoice()), AppFailure);
    EXPECT_TRUE(test::await(repository->hasUnsavedWithdrawal()));
    VoiceSettings settings = test::await(repository->load());
    EXPECT_EQ(settings.consent, VoiceConsent());
    EXPECT_TRUE(settings.unsaved);
    proxy->clear();
    settings = test::await(repository->load());
    EXPECT_FALSE(settings.unsaved);
    EXPECT_EQ(consentOnServer(), VoiceConsent());
}

// Dropped connections: the proxy answers as a relay whose upstream is gone.
TEST_F(VoiceRepositoryTest, ASendRetriesADroppedConnectionAfterOneThreeAndEightSeconds) {
    struct Case {
        const char* name;
        bool retry;
        int failures; // attempts that fail before the server is reached again
        int attempts; // attempts made in all
        bool succeeds;
    };
    const Case cases[] = {
        {"without retry", false, 4, 1, false},
        {"recovers on the last retry", true, 3, 4, true},
        {"gives up after three retries", true, 4, 4, false},
    };
    const std::chrono::seconds waits[] = {1s, 3s, 8s};
    grantEverything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refuseConsents();
        EXPECT_THROW(test::await(repository->withdrawCloudSpeech(s("google"), engine("web_chrome"))),
                     AppFailure);
        // This is the fault that gets retried; a send that runs out of attempts ends as a Network
        // failure.
        proxy->fail(kRecordPath, 503, "{}");
        const int before = proxy->faultsServed();

        auto run = std::make_shared<Running>();
        runInBackground(repository->sendWithdrawals(c.retry), run);
        for (int attempt = 1; attempt < c.attempts; ++attempt) {
            // A single pending timer shows an attempt failed and the wait before the next one has
            // begun.
            ASSERT_TRUE(test::waitUntil([&] { return clock.pendingTimers() == 1; }));
            EXPECT_EQ(proxy->faultsServed(), before + attempt);
            const std::chrono::seconds wait = waits[attempt - 1];
            // One millisecond short of the wait, the timer must still be pending and the send
            // unfinished, so a retry never comes early.
            clock.advance(wait - 1ms);
            EXPECT_EQ(clock.pendingTimers(), 1);
            EXPECT_FALSE(run->finished);
            // Once the planned failures are used up, the next attempt reaches the server.
            if (attempt == c.failures)
                proxy->clear();
            clock.advance(1ms);
        }
        ASSERT_TRUE(test::waitUntil([&] { return run->finished; }));
        EXPECT_EQ(clock.pendingTimers(), 0);
        // Attempts that met the fault are min(attempts, failures). For example, 4 attempts and 3
        // failures gives 3, since the fourth got through.
        EXPECT_EQ(proxy->faultsServed(), before + std::min(c.attempts, c.failures));
        EXPECT_EQ(run->failure.has_value(), !c.succeeds);
        if (run->failure) {
            EXPECT_EQ(run->failure->kind(), AppFailure::Kind::Network);
        }
        EXPECT_EQ(keptQueue().has_value(), !c.succeeds);
        EXPECT_EQ(consentOnServer().cloud.contains(s("google")), !c.succeeds);
        proxy->clear();
        // The leftover queue is flushed and the consent granted again, so the next case starts
        // with the google consent on record.
        if (!c.succeeds)
            test::await(repository->sendWithdrawals(false));
        test::await(repository->recordConsent(true, s("cloud_speech"), s("cloud-speech-2026-11"),
                                              engine("web_chrome")));
    }
}

// A refusal ends the send after a single request, with an Auth failure and no retry timer left.
TEST_F(VoiceRepositoryTest, ARefusalIsNotRetried) {
    grantEverything();
    refuseConsents();
    auto run = std::make_shared<Running>();
    runInBackground(repository->withdrawVoice(), run);
    ASSERT_TRUE(test::waitUntil([&] { return run->finished; }));
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(proxy->faultsServed(), 1);
    ASSERT_TRUE(run->failure);
    EXPECT_EQ(run->failure->kind(), AppFailure::Kind::Auth);
}

} // namespace
