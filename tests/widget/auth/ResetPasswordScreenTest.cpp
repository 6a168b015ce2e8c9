/*
 * Drives the reset-password screen in the app harness against a locally started server. Each test
 * opens the screen through the router at a location, then types and clicks through real widget
 * events. It reads results from the fields' error texts, the screen's busy state, the message bar
 * and the router location. open must run before anything else, since it starts the harness, aligns
 * its clock with the server's and finds the screen.
 */
#include "AuthTestKit.h"

#include "core/ui/Router.h"
#include "features/auth/AuthField.h"
#include "features/auth/ResetPasswordScreen.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace authkit;

namespace {

class ResetPage : public ::testing::Test {
  protected:
    // Order matters: the harness starts only once the server runs, and clocks are aligned before
    // any request so both sides agree on time. The opening hold is passed before routing, so the
    // router shows the requested page.
    void open(const QString& location) {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(h.start());
        ASSERT_TRUE(test::alignServerClock(h, server));
        h.passOpeningHold();
        h.router().go(location);
        screen = h.find<ResetPasswordScreen>(s("resetPasswordScreen"));
        ASSERT_TRUE(screen);
    }
    // Widgets are found by object name, the field name plus the suffix "Edit" or "Field".
    QLineEdit* edit(const char* name) const { return h.find<QLineEdit>(s(name) + s("Edit")); }
    // The found field is dereferenced without a check, so a wrong name crashes the test rather
    // than failing it.
    QString error(const char* name) const { return h.find<AuthField>(s(name) + s("Field"))->error(); }
    QPushButton* button(const char* name) const { return h.find<QPushButton>(s(name)); }
    // While a request is in flight, all three buttons are disabled, and they are enabled again
    // once it ends.
    void expectBusy(bool busy) const {
        EXPECT_EQ(screen->busy(), busy);
        for (const char* name : {"changePasswordButton", "sendNewCodeButton", "backToSignInButton"})
            EXPECT_EQ(button(name)->isEnabled(), !busy) << name;
    }

    // Declared before h so the server is built first and its base URL exists when the harness is
    // constructed; members are destroyed in reverse, the harness before the server.
    test::ServerProcess server;
    test::AppHarness h{server.baseUrl()};
    ResetPasswordScreen* screen = nullptr;
};

TEST_F(ResetPage, TheFormChecksEachFieldOnSubmitAndSendsNothingWhenOneFails) {
    // The percent-encoded email query parameter prefills the email field.
    open(s("/reset-password?email=a%40b.uk"));
    EXPECT_EQ(h.find<QLabel>(s("appBarTitle"))->text(), s("Reset password"));
    EXPECT_EQ(edit("email")->text(), s("a@b.uk"));

    // Letters are dropped on input, leaving five digits, which the form treats as no code entered.
    type(edit("code"), s("12ab345"));
    EXPECT_EQ(edit("code")->text(), s("12345")); // letters cannot be typed
    type(edit("newPassword"), s("abcdefghij"));
    type(edit("newPasswordAgain"), s("abcdefghik"));
    click(button("changePasswordButton"));
    EXPECT_EQ(error("email"), QString());
    EXPECT_EQ(error("code"), s("Enter the code"));
    EXPECT_EQ(error("newPassword"), QString());
    EXPECT_EQ(error("newPasswordAgain"), s("The passwords do not match"));
    // Failed validation never sets the screen busy, showing that no request was sent.
    expectBusy(false);

    // Appending six digits to five stops at eight. Eight digits pass, while the other fields now
    // fail: an address without a dotted domain and a five-character password.
    type(edit("code"), s("678901"));
    EXPECT_EQ(edit("code")->text(), s("12345678")); // at most eight digits
    replaceText(edit("email"), s("a@b"));
    replaceText(edit("newPassword"), s("short"));
    replaceText(edit("newPasswordAgain"), s("short"));
    click(button("changePasswordButton"));
    EXPECT_EQ(error("email"), s("Enter a valid email"));
    EXPECT_EQ(error("code"), QString());
    EXPECT_EQ(error("newPassword"), s("At least 10 characters"));
    EXPECT_EQ(error("newPasswordAgain"), QString());
    expectBusy(false);
}

// A well-formed but wrong code for an address with no account gets a generic failure message, and
// the location stays put.
TEST_F(ResetPage, AWrongCodeIsRefusedAndThePageStays) {
    open(s("/reset-password"));
    EXPECT_EQ(edit("email")->text(), QString());
    type(edit("email"), freshEmail());
    type(edit("code"), s("000000"));
    type(edit("newPassword"), s("brand-new-password"));
    type(edit("newPasswordAgain"), s("brand-new-password"));
    click(button("changePasswordButton"));
    // Busy is checked right after the click, before any reply can arrive.
    expectBusy(true);
    ASSERT_TRUE(waitForMessage(h, s("Sign-in failed. Please try again.")));
    expectBusy(false);
    EXPECT_EQ(h.location(), s("/reset-password"));
}

TEST_F(ResetPage, SendANewCodeUsesTheTrimmedAddressWithoutCheckingTheForm) {
    open(s("/reset-password"));
    const QString address = freshEmail();
    // Signs the address up directly through the client, so the server has an account to send a
    // code to.
    test::await(h.client()->signUp(address, s("long-enough-password")));
    server.advanceClock(61); // one email per address a minute

    // The surrounding spaces are typed on purpose: the mail must go to the trimmed address.
    type(edit("email"), s("  ") + address + s("  "));
    click(button("sendNewCodeButton"));
    expectBusy(true);
    ASSERT_TRUE(waitForMessage(h, s("A new code is on its way.")));
    expectBusy(false);
    EXPECT_EQ(error("code"), QString()); // the form was not validated
    // Reads the first entry of the server's mail list as the most recent message.
    const QJsonObject newest = server.mail().first().toObject();
    EXPECT_EQ(newest.value(s("to")).toString(), address);
    EXPECT_EQ(newest.value(s("subject")).toString(), s("Your Panelwise password reset code"));
}

TEST_F(ResetPage, BackToSignInOpensTheSignInPage) {
    open(s("/reset-password"));
    // The button navigates at once, so the location is checked without waiting.
    click(button("backToSignInButton"));
    EXPECT_EQ(h.location(), s("/sign-in"));
}

} // namespace
