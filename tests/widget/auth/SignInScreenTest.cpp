/*
 * Drives the sign-in screen against a locally started server with confirmation emails on. Each
 * test calls open() first, which checks the server and harness, aligns their clocks, passes the
 * opening hold and routes to a location, where "new=1" opens create-account mode. The accessors
 * look widgets up by object name on every call, so they find whatever the current page holds. The
 * tests cover the client-side checks (agreement, password length, the email rule, trimming) and
 * then the server's replies, shown as messages or as navigation.
 */
#include "AuthTestKit.h"

#include "core/ui/Router.h"
#include "domain/account/AccountRules.h"
#include "features/auth/AuthField.h"
#include "features/auth/SignInScreen.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace authkit;

namespace {

// The sign-in page of an app whose backend is a real local server (confirmation emails on).
class SignInPage : public ::testing::Test {
  protected:
    // Sets up the harness and server before routing, then finds the screen by object name once the
    // route has changed.
    void open(const QString& location) {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(h.start());
        ASSERT_TRUE(test::alignServerClock(h, server));
        h.passOpeningHold();
        h.router().go(location);
        screen = h.find<SignInScreen>(s("signInScreen"));
        ASSERT_TRUE(screen);
    }
    QLineEdit* email() const { return h.find<QLineEdit>(s("emailEdit")); }
    QLineEdit* password() const { return h.find<QLineEdit>(s("passwordEdit")); }
    QPushButton* submit() const { return h.find<QPushButton>(s("submitButton")); }
    QPushButton* forgot() const { return h.find<QPushButton>(s("forgotPasswordButton")); }
    QPushButton* flip() const { return h.find<QPushButton>(s("switchModeButton")); }
    QCheckBox* agree() const { return h.find<QCheckBox>(s("agreeCheck")); }
    // Field errors live on an AuthField named after the field plus "Field", so error("password")
    // reads the widget "passwordField".
    QString error(const char* field) const { return h.find<AuthField>(s(field) + s("Field"))->error(); }
    QString title() const { return h.find<QLabel>(s("appBarTitle"))->text(); }

    // Members initialise in declaration order, so server exists before h reads its base URL.
    test::ServerProcess server;
    test::AppHarness h{server.baseUrl()};
    SignInScreen* screen = nullptr;
};

TEST_F(SignInPage, CreatingAnAccountNeedsTheAgreementAndTenCharactersThenAsksForTheEmailedLink) {
    open(s("/sign-in?new=1"));
    EXPECT_EQ(title(), s("Create account"));
    EXPECT_EQ(submit()->accessibleName(), s("Create account"));
    EXPECT_TRUE(forgot()->isHidden());
    EXPECT_FALSE(submit()->isEnabled());

    const QString address = freshEmail();
    type(email(), s("  ") + address + s(" "));
    // Nine characters, one short of the rule; with the agreement ticked the button is enabled, so
    // the length is only checked on submit.
    type(password(), s("123456789"));
    click(agree());
    ASSERT_TRUE(submit()->isEnabled());
    click(submit());
    EXPECT_EQ(error("password"), s("At least 10 characters"));
    EXPECT_EQ(error("email"), QString());
    EXPECT_FALSE(screen->busy()); // nothing was sent

    // Appended to the nine already typed: the error clears, so the field now holds exactly ten
    // characters.
    type(password(), s("0"));
    click(submit());
    EXPECT_EQ(error("password"), QString());
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(submit()->isEnabled());
    ASSERT_TRUE(waitForMessage(h, s("Check your inbox to confirm your email, then sign in.")));
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(h.location(), s("/sign-in?new=1"));
    // Sent without the spaces around it: the confirmation went to the bare address.
    EXPECT_FALSE(server.latestLink(address).isEmpty());
}

TEST_F(SignInPage, AddressesFollowTheOneEmailRule) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Each case pairs a text with the verdict expected from the shared rule; surrounding spaces
    // pass, while an inner space or trailing text does not.
    for (const Case c : {Case{"a@b.uk", true}, Case{"  first.last@nhs.net  ", true}, Case{"a@b.c.d", true},
                         Case{"a@b", false}, Case{"a b@c.uk", false}, Case{"@b.uk", false},
                         Case{"a@.uk", false}, Case{"a@..uk", true}, Case{"a@b.", false},
                         Case{"a@@b.uk", false}, Case{"", false}, Case{"a@b.uk x", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AccountRules::isValidEmail(s(c.text)), c.valid);
    }
    // The screen applies the same rule before sending: an invalid address gets a field error and
    // no request starts.
    open(s("/sign-in"));
    type(email(), s("no-at-sign.uk"));
    click(submit());
    EXPECT_EQ(error("email"), s("Enter a valid email"));
    EXPECT_FALSE(screen->busy());
}

// Sign-in mode skips the length rule and leaves the mode button usable during the request; a
// switch made mid-request survives the reply, and the password text is kept.
TEST_F(SignInPage, SignInSendsAnyPasswordAndTheModeCanStillBeSwitchedWhileBusy) {
    open(s("/sign-in"));
    EXPECT_EQ(title(), s("Sign in"));
    EXPECT_TRUE(agree()->isHidden());
    type(email(), freshEmail());
    type(password(), s("abc"));
    click(submit());
    EXPECT_EQ(error("password"), QString());
    ASSERT_TRUE(screen->busy());
    EXPECT_FALSE(submit()->isEnabled());
    EXPECT_FALSE(forgot()->isEnabled());
    ASSERT_TRUE(flip()->isEnabled());
    click(flip());
    EXPECT_TRUE(screen->createAccountMode());
    // The service judged the three characters: they were sent.
    ASSERT_TRUE(waitForMessage(h, s("Email or password is incorrect.")));
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(screen->createAccountMode());
    EXPECT_EQ(password()->text(), s("abc"));
}

// The agreement box is only hidden in sign-in mode, so its ticked state survives the round trip
// and the button is enabled again on return.
TEST_F(SignInPage, SwitchingModesKeepsTheTypedTextsAndTheAgreement) {
    open(s("/sign-in?new=1"));
    type(email(), s("someone@example.org"));
    type(password(), s("typed-secret"));
    click(agree());
    click(flip());
    EXPECT_FALSE(screen->createAccountMode());
    EXPECT_EQ(title(), s("Sign in"));
    EXPECT_EQ(submit()->text(), s("Sign in"));
    EXPECT_EQ(flip()->accessibleName(), s("New here? Create an account"));
    EXPECT_FALSE(forgot()->isHidden());
    EXPECT_TRUE(agree()->isHidden());
    EXPECT_EQ(email()->text(), s("someone@example.org"));
    EXPECT_EQ(password()->text(), s("typed-secret"));
    click(flip());
    EXPECT_EQ(title(), s("Create account"));
    EXPECT_EQ(flip()->accessibleName(), s("Already have an account? Sign in"));
    EXPECT_TRUE(agree()->isChecked());
    EXPECT_TRUE(submit()->isEnabled());
}

// Whitespace-only input counts as no email: a message appears, and no request starts or page
// changes.
TEST_F(SignInPage, ForgotPasswordWithoutAnEmailAsksForItAndSendsNothing) {
    open(s("/sign-in"));
    type(email(), s("   "));
    click(forgot());
    EXPECT_EQ(message(h), s("Enter your email first."));
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(h.location(), s("/sign-in"));
}

TEST_F(SignInPage, ForgotPasswordSendsARecoveryCodeAndOpensTheResetPage) {
    open(s("/sign-in"));
    // An account to recover, made straight through the client.
    const QString address = freshEmail();
    test::await(h.client()->signUp(address, s("long-enough-password")));
    // Sixty-one seconds puts the clock past the one-minute window opened by the sign-up's
    // confirmation email, so the reset email is not held back.
    server.advanceClock(61); // the server sends one email per address a minute
    // The leading space is trimmed: the reset page's query and its email field both get the bare
    // address.
    type(email(), s(" ") + address);
    click(forgot());
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(forgot()->isEnabled());
    ASSERT_TRUE(h.waitForPath(s("/reset-password")));
    EXPECT_EQ(h.router().current().queryValue(s("email")), address);
    EXPECT_EQ(h.find<QLineEdit>(s("emailEdit"))->text(), address);
    EXPECT_EQ(server.mail().first().toObject().value(s("subject")).toString(),
              s("Your Panelwise password reset code"));
}

// The privacy page is pushed over the form rather than replacing it, so the router can pop back.
TEST_F(SignInPage, ReadThePrivacyNoticeIsPushedAboveTheForm) {
    open(s("/sign-in?new=1"));
    click(h.find<QPushButton>(s("privacyNoticeButton")));
    EXPECT_EQ(h.location(), s("/privacy"));
    EXPECT_TRUE(h.router().canPop());
}

} // namespace
