/*
 * Drives the voice consent card on the profile page through the app harness and a proxy that can
 * make server calls fail. The fixture records consents directly through the voice repository, then
 * opens the profile. It reads the card back as a list of label texts and bracketed button names,
 * which the tests compare with expected rows. The failure tests make the consent endpoint fail,
 * withdraw, and wait out the app's retries by advancing its clock. They then clear the proxy and
 * use the retry button to send the withdrawal that was kept on the device.
 */
#include "components/voice/VoiceConsentCard.h"
#include "core/theme/MessageBar.h"
#include "data/providers/VoiceProviders.h"
#include "domain/voice/VoiceConsent.h"
#include "tests/widget/profile/ProfileFixture.h"

#include <QToolButton>

using namespace profiletest;

namespace {

class VoiceConsentCardTest : public ProfileFixture {
  protected:
    // Read from the app's container each time it is needed, rather than held by the fixture.
    std::shared_ptr<VoiceRepository> voice() { return h.app->container().read(voiceRepositoryProvider); }

    // Defaults to the current recording version; passing an older one checks that past agreements
    // are still listed. No speech engine goes with the microphone consent.
    void agreeToVoice(const QString& version = VoiceConsent::currentRecordingVersion()) {
        test::await(voice()->recordConsent(true, VoiceConsent::recordingPurpose(), version, std::nullopt));
    }

    // Cloud consent is tied to a speech engine looked up by its id, and this helper records it at
    // the current cloud version.
    void agreeToCloud(const QString& engineId) {
        test::await(voice()->recordConsent(true, VoiceConsent::cloudPurpose(),
                                           VoiceConsent::currentCloudVersion(),
                                           SpeechEngine::byId(engineId)));
    }

    // Null while the profile page, or the card on it, is not shown, so callers check the result
    // before using it.
    QWidget* card() { return onPage<VoiceConsentCard>(s("voiceConsentCard")); }

    // The card's rows as a screen reader hears them: each text, then each button's name.
    QStringList heard() {
        QStringList said;
        if (!card())
            return said;
        // Rows follow the order findChildren returns, so an expected list must match the card's
        // widget order. Widgets hidden within the card are skipped, so rows left over from an
        // earlier state do not count.
        for (QWidget* w : card()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(card()))
                continue;
            // The title is left out so the rows hold only what changes with the consent.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() != s("consentCardTitle"))
                said << label->text();
            if (auto* button = qobject_cast<QPushButton*>(w))
                said << s("[") + button->accessibleName() + s("]");
        }
        return said;
    }

    bool waitForRows(const QStringList& expected) {
        // Polls because the card fills in after its load finishes, and gives up after ten seconds.
        return test::waitUntil([&] { return heard() == expected; }, 10000);
    }

    // Waits for the screen to finish a withdrawal whose sends are retried after 1, 3 and 8 seconds of
    // the app's clock, moving that clock on meanwhile.
    bool waitIdleThroughRetries() {
        // Each poll moves the app's clock on by one second, so delayed retries fall due without
        // real waiting. Twenty seconds of real time is the cap.
        return test::waitUntil(
            [&] {
                h.clock->advance(std::chrono::seconds(1));
                return screen() && !screen()->isBusy();
            },
            20000);
    }

    QPushButton* button(const QString& objectName) {
        return card() ? card()->findChild<QPushButton*>(objectName) : nullptr;
    }
};

TEST_F(VoiceConsentCardTest, ListsWhatWasAgreedEvenAnOlderVersion) {
    struct Case {
        const char* name;
        std::function<void()> agree;
        QStringList rows;
    };
    // The cases share one fixture and run in order, so consents add up. The last case already
    // holds the older microphone consent before it agrees again.
    const Case cases[] = {
        {"nothing", [] {}, {s("Not agreed")}},
        {"an older microphone consent",
         [this] { agreeToVoice(s("voice-2025-03")); },
         {s("Use my microphone to answer"), s("[Withdraw: Use my microphone to answer]")}},
        {"microphone and two providers, listed by key",
         [this] {
             agreeToVoice();
             // web_edge is agreed before web_chrome, yet the web_chrome row comes first in the
             // expected list. The rows are therefore ordered by key, not by when each was agreed.
             agreeToCloud(s("web_edge"));
             agreeToCloud(s("web_chrome"));
         },
         {s("Use my microphone to answer"), s("[Withdraw: Use my microphone to answer]"),
          s("Google turns my speech into text"), s("[Withdraw: Google turns my speech into text]"),
          s("Microsoft turns my speech into text"), s("[Withdraw: Microsoft turns my speech into text]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.agree();
        // Each case opens and then leaves the profile, so the card is built anew after that case's
        // consents.
        ASSERT_TRUE(openProfile());
        EXPECT_TRUE(waitForRows(c.rows)) << heard().join(s(" | ")).toStdString();
        ASSERT_TRUE(leaveProfile());
    }
}

TEST_F(VoiceConsentCardTest, WithdrawingOneProviderKeepsTheRest) {
    agreeToVoice();
    agreeToCloud(s("web_chrome"));
    ASSERT_TRUE(openProfile());
    ASSERT_TRUE(waitForRows({s("Use my microphone to answer"), s("[Withdraw: Use my microphone to answer]"),
                             s("Google turns my speech into text"),
                             s("[Withdraw: Google turns my speech into text]")}));
    // Withdrawing the one cloud consent must leave the microphone row in place.
    test::click(button(s("cloudConsent_googleWithdraw")));
    EXPECT_EQ(text(s("busyMessage")), s("Withdrawing\u2026"));
    // The other consent's button waits while one withdrawal is under way.
    EXPECT_FALSE(button(s("recordingConsentWithdraw"))->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(h.message(), s("Consent withdrawn."));
    EXPECT_TRUE(
        waitForRows({s("Use my microphone to answer"), s("[Withdraw: Use my microphone to answer]")}));
    EXPECT_TRUE(button(s("recordingConsentWithdraw"))->isEnabled());
    // Reads back from the server to check that the withdrawal was stored, not only shown.
    const VoiceSettings onServer = test::await(voice()->load());
    EXPECT_TRUE(onServer.consent.cloud.isEmpty());
    EXPECT_TRUE(onServer.consent.voiceAgreed());
}

TEST_F(VoiceConsentCardTest, AWithdrawalTheServerDidNotTakeIsKeptAndSentAgain) {
    agreeToVoice();
    agreeToCloud(s("web_chrome"));
    ASSERT_TRUE(openProfile());
    ASSERT_TRUE(test::waitUntil([&] { return button(s("recordingConsentWithdraw")) != nullptr; }, 10000));

    // From here until proxy.clear(), consent sends get a 503, so the withdrawal cannot reach the
    // server.
    proxy.fail("/rpc/record_consent", 503, R"({"message":"unavailable"})");
    test::click(button(s("recordingConsentWithdraw")));
    // The retries fail as well, so the screen ends idle showing an error message rather than the
    // success one.
    ASSERT_TRUE(waitIdleThroughRetries());
    EXPECT_NE(h.message(), s("Consent withdrawn."));
    EXPECT_FALSE(h.message().isEmpty());
    // Withdrawn on this device at once (nothing is listed any more), with the unsaved row.
    EXPECT_TRUE(waitForRows({s("Your withdrawal is not saved yet."), s("[Try again]")}))
        << heard().join(s(" | ")).toStdString();

    proxy.clear();
    // Now that the proxy passes calls through again, the retry sends the withdrawal kept on the
    // device.
    test::click(button(s("retryWithdrawalButton")));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(h.message(), s("Consent withdrawn."));
    EXPECT_TRUE(waitForRows({s("Not agreed")})) << heard().join(s(" | ")).toStdString();
    // Nothing is left waiting once the server has taken the withdrawal.
    EXPECT_FALSE(test::await(voice()->hasUnsavedWithdrawal()));
    const VoiceSettings onServer = test::await(voice()->load());
    EXPECT_EQ(onServer.consent.recordingVersion, std::nullopt);
    // The cloud consent is gone too, although only the microphone consent was withdrawn.
    EXPECT_TRUE(onServer.consent.cloud.isEmpty());
}

TEST_F(VoiceConsentCardTest, AConsentThatCannotBeLoadedStillOffersToSendAWaitingWithdrawal) {
    agreeToVoice();
    ASSERT_TRUE(openProfile());
    ASSERT_TRUE(test::waitUntil([&] { return button(s("recordingConsentWithdraw")) != nullptr; }, 10000));
    proxy.fail("/rpc/record_consent", 503, R"({"message":"unavailable"})");
    test::click(button(s("recordingConsentWithdraw")));
    ASSERT_TRUE(waitIdleThroughRetries());
    // Leaving the profile while the send is still failing keeps the withdrawal waiting on the
    // device.
    ASSERT_TRUE(leaveProfile());

    // The profile load now fails as well. The card cannot show the consent, but it must still
    // offer the retry row beneath the load error.
    proxy.fail("/rest/v1/profiles", 503, R"({"message":"unavailable"})");
    ASSERT_TRUE(openProfile());
    EXPECT_TRUE(waitForRows(
        {s("Could not load your consent."), s("Your withdrawal is not saved yet."), s("[Try again]")}))
        << heard().join(s(" | ")).toStdString();

    proxy.clear();
    // The retry works even though the consent never loaded on this visit.
    test::click(button(s("retryWithdrawalButton")));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(h.message(), s("Consent withdrawn."));
    EXPECT_TRUE(waitForRows({s("Not agreed")})) << heard().join(s(" | ")).toStdString();
}

} // namespace
