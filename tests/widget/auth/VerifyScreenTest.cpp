/*
 * Exercises the two-step code screen reached right after a sign-up made directly through the
 * client. With email confirmation off, the sign-up yields a session, and the app moves to /verify
 * by itself. SetUp runs that path for every test, so each test starts with the send button shown
 * and the code field hidden. sendCode() is the shared prelude for tests that need a code on the
 * server. advanceBoth moves the server's and the app's clocks together, so countdowns can be
 * checked without real waiting.
 */
#include "AuthTestKit.h"

#include "core/ui/Router.h"
#include "features/auth/VerifyScreen.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace authkit;

namespace {

// The code page of a freshly signed-up account (the server confirms addresses at once here, so
// sign-up gives a session and the gate holds the user on the code page).
class VerifyPage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(h.start());
        ASSERT_TRUE(test::alignServerClock(h, server));
        h.passOpeningHold();
        test::await(h.client()->signUp(address, s("long-enough-password")));
        ASSERT_TRUE(h.waitForPath(s("/verify")));
        screen = h.find<VerifyScreen>(s("verifyScreen"));
        ASSERT_TRUE(screen);
    }
    QPushButton* button(const char* name) const { return h.find<QPushButton>(s(name)); }
    QLineEdit* code() const { return h.find<QLineEdit>(s("codeEdit")); }
    // Waits for the send request to finish, then requires the code field to be shown, which marks
    // a successful send.
    void sendCode() {
        click(button("sendCodeButton"));
        ASSERT_TRUE(test::waitUntil([&] { return !screen->busy(); }, 10000));
        ASSERT_FALSE(code()->isHidden());
    }

    // The flag makes the server confirm addresses at once; server is declared before h, so its
    // base URL exists when h is built.
    test::ServerProcess server{{s("--confirm-email"), s("off")}};
    test::AppHarness h{server.baseUrl()};
    // Long enough that the server shows it as its first letter and three stars.
    const QString address = freshEmail();
    VerifyScreen* screen = nullptr;
};

TEST_F(VerifyPage, SendingACodeShowsWhereItWentAndCountsDownToResendInVirtualTime) {
    EXPECT_EQ(h.find<QLabel>(s("appBarTitle"))->text(), s("Two-step verification"));
    EXPECT_TRUE(code()->isHidden());
    EXPECT_TRUE(button("resendButton")->isHidden());
    click(button("sendCodeButton"));
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(button("sendCodeButton")->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->busy(); }, 10000));

    EXPECT_TRUE(button("sendCodeButton")->isHidden());
    EXPECT_EQ(h.find<QLabel>(s("codeSentNote"))->text(),
              s("Code sent to d***@example.org. It expires in 5 minutes. Not there? Check your spam or junk "
                "folder."));
    EXPECT_TRUE(code()->hasFocus());
    EXPECT_EQ(code()->placeholderText(), s("\u2022\u2022\u2022\u2022\u2022\u2022"));
    QPushButton* resend = button("resendButton");
    struct Step {
        int advance;
        const char* label;
        bool enabled;
    };
    // Advances add up: 0, then 1, then 58 more makes 59 seconds gone and one left. One more
    // reaches 60, where the label turns to "Resend code" and the button enables; five seconds
    // later nothing has changed.
    for (const Step step :
         {Step{0, "Resend in 60 s", false}, Step{1, "Resend in 59 s", false},
          Step{58, "Resend in 1 s", false}, Step{1, "Resend code", true}, Step{5, "Resend code", true}}) {
        SCOPED_TRACE(step.label);
        advanceBoth(server, h, step.advance);
        EXPECT_EQ(resend->text(), s(step.label));
        EXPECT_EQ(resend->accessibleName(), s(step.label));
        EXPECT_EQ(resend->isEnabled(), step.enabled);
    }

    // Resending adds exactly one mail and restarts the countdown at 60 seconds.
    const int before = server.mail().size();
    click(resend);
    EXPECT_FALSE(resend->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->busy(); }, 10000));
    EXPECT_EQ(server.mail().size(), before + 1);
    EXPECT_EQ(resend->text(), s("Resend in 60 s"));
}

TEST_F(VerifyPage, TheSixthDigitVerifiesAWrongCodeEmptiesTheFieldAndTheRightOneLeavesForTheDashboard) {
    sendCode();
    const QString right = server.latestCode(address);
    ASSERT_EQ(right.size(), 6);
    // Any six digits other than the right code: if the right one is all zeros, ones are used
    // instead.
    const QString wrong = right == s("000000") ? s("111111") : s("000000");

    code()->setFocus();
    // The field drops non-digits, so of "12a3-4 5" only 1, 2, 3, 4 and 5 remain.
    QTest::keyClicks(code(), s("12a3-4 5"));
    EXPECT_EQ(code()->text(), s("12345")); // digits only
    click(button("verifyButton"));
    EXPECT_FALSE(screen->busy()); // five digits: nothing happens

    // A sixth digit starts verification by itself with no click; verify and resend are disabled
    // while it runs.
    replaceText(code(), wrong);
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(button("verifyButton")->isEnabled());
    EXPECT_FALSE(button("resendButton")->isEnabled());
    ASSERT_TRUE(waitForMessage(h, s("That code is not right.")));
    EXPECT_EQ(code()->text(), QString());
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(h.location(), s("/verify"));

    // Taken before the right code is entered and handed to settle() once the dashboard appears.
    const long owners = clientOwners(h);
    // The seventh character is refused by the six-character limit, so exactly the right code is
    // submitted.
    type(code(), right + s("9")); // at most six characters
    EXPECT_EQ(code()->text(), right);
    ASSERT_TRUE(h.waitForPath(s("/dashboard")));
    settle(h, owners);
}

TEST_F(VerifyPage, SignOutLeavesThroughTheGate) {
    ASSERT_TRUE(button("signOutButton")->isEnabled());
    click(button("signOutButton"));
    ASSERT_TRUE(h.waitForPath(s("/welcome")));
    EXPECT_FALSE(h.client()->currentSession());
}

// A refused send leaves the screen as it was before sending: the button visible and usable, the
// code field hidden.
TEST_F(VerifyPage, ACooldownRefusalKeepsTheSendButton) {
    // A code asked for elsewhere in this session a moment ago: the server's cooldown answers.
    test::await(h.client()->invokeFunction(
        s("otp-send"), QJsonObject{{s("purpose"), s("sign_in")}, {s("channel"), s("email")}}));
    click(button("sendCodeButton"));
    ASSERT_TRUE(waitForMessage(h, s("Please wait a minute before asking for another code.")));
    EXPECT_FALSE(screen->busy());
    EXPECT_FALSE(button("sendCodeButton")->isHidden());
    EXPECT_TRUE(button("sendCodeButton")->isEnabled());
    EXPECT_TRUE(code()->isHidden());
}

} // namespace
