#include "backend/BackendClient.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "features/account/AccountMenu.h"
#include "features/account/DeleteAccountDialog.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The emailed confirmation link points at the server, which answers with a redirect to the
// app's own address; a browser would follow it and the system would hand the app that address.
QString redirectTarget(const QString& link) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(link)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    test::waitUntil([&] { return reply->isFinished(); }, 10000);
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 303)
        return {};
    return QString::fromUtf8(reply->rawHeader("Location"));
}

class AccountJourney : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        ASSERT_TRUE(h.start());
        // The app runs on virtual time ahead of the real clock; the server's test clock follows it.
        server.advanceClock(
            static_cast<int>(h.clock->now().toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch()));
        h.passOpeningHold();
        ASSERT_EQ(h.location(), s("/welcome"));
    }

    void click(const char* name) {
        auto* button = h.find<QAbstractButton>(s(name));
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(const char* name, const QString& text) {
        auto* edit = h.find<QLineEdit>(s(name));
        ASSERT_TRUE(edit) << name;
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Opens the dashboard's account menu and picks an entry with the mouse.
    void chooseAccountEntry(const char* value) {
        auto* button = h.find<AccountMenu>(s("accountMenuButton"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = button->menu();
        auto* action = menu->findChild<QAction*>(s(value));
        ASSERT_TRUE(action && menu->isVisible()) << value;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    QString message() const { return h.message(); }
    bool waitForMessage(const QString& text) const {
        return test::waitUntil([&] { return message() == text; }, 10000);
    }
    void signInOnThePage(const QString& password) {
        type("emailEdit", email);
        type("passwordEdit", password);
        click("submitButton");
    }
    // On the code page: ask for a code and type the one the outbox received.
    void passTheSecondStep() {
        ASSERT_TRUE(h.waitForPath(s("/verify")));
        const int before = server.mail().size();
        click("sendCodeButton");
        ASSERT_TRUE(test::waitUntil([&] { return server.mail().size() > before; }, 10000));
        const QString code = server.latestCode(email);
        ASSERT_EQ(code.size(), 6);
        ASSERT_TRUE(test::waitUntil([&] { return !h.find<QLineEdit>(s("codeEdit"))->isHidden(); }, 10000));
        type("codeEdit", code); // the sixth digit verifies
        ASSERT_TRUE(h.waitForPath(s("/dashboard")));
    }

    test::ServerProcess server;
    test::AppHarness h{server.baseUrl()};
    const QString email = s("journey.%1@example.org").arg(QDateTime::currentMSecsSinceEpoch());
    const QString password = s("first-password-123");
    const QString newPassword = s("second-password-456");
};

TEST_F(AccountJourney, SignUpConfirmSignInVerifySignOutResetPasswordAndDeleteTheAccount) {
    // Create the account; the server wants the address confirmed first.
    click("createAccountButton");
    ASSERT_EQ(h.location(), s("/sign-in?new=1"));
    type("emailEdit", email);
    type("passwordEdit", password);
    click("agreeCheck");
    click("submitButton");
    ASSERT_TRUE(waitForMessage(s("Check your inbox to confirm your email, then sign in.")));
    EXPECT_EQ(h.location(), s("/sign-in?new=1"));

    // The emailed link, handed to the app as the system would, signs the new account in.
    const QString callback = redirectTarget(server.latestLink(email));
    ASSERT_TRUE(callback.startsWith(s("panelwise://login-callback#"))) << callback.toStdString();
    h.platform.links.deliver(callback);
    ASSERT_TRUE(h.waitForPath(s("/verify")));

    // Leave, and come back in through the sign-in page and the emailed code.
    click("signOutButton");
    ASSERT_TRUE(h.waitForPath(s("/welcome")));
    click("signInButton");
    ASSERT_EQ(h.location(), s("/sign-in"));
    signInOnThePage(password);
    passTheSecondStep();

    chooseAccountEntry("sign_out");
    ASSERT_TRUE(h.waitForPath(s("/welcome")));

    // Forgotten password: a recovery code by email, a new password, and in again with it.
    server.advanceClock(61); // the server sends one email per address a minute
    h.clock->advance(std::chrono::seconds(61));
    click("signInButton");
    type("emailEdit", email);
    click("forgotPasswordButton");
    ASSERT_TRUE(h.waitForPath(s("/reset-password")));
    EXPECT_EQ(h.find<QLineEdit>(s("emailEdit"))->text(), email);
    const QString recovery = server.latestCode(email);
    ASSERT_EQ(recovery.size(), 6);
    type("codeEdit", recovery);
    type("newPasswordEdit", newPassword);
    type("newPasswordAgainEdit", newPassword);
    click("changePasswordButton");
    ASSERT_TRUE(h.waitForPath(s("/sign-in")));
    EXPECT_EQ(message(), s("Password changed. Sign in with your new password."));
    EXPECT_FALSE(h.client()->currentSession());
    signInOnThePage(newPassword);
    passTheSecondStep();

    // Deleting the account ends the session and the account with it.
    chooseAccountEntry("delete");
    DeleteAccountDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = h.find<DeleteAccountDialog>(s("deleteAccountDialog"));
        return dialog && dialog->isVisible();
    }));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(s("deleteConfirmField")), s("DELETE"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(s("confirmDeleteButton")), Qt::LeftButton);
    ASSERT_TRUE(h.waitForPath(s("/welcome")));
    click("signInButton");
    signInOnThePage(newPassword);
    ASSERT_TRUE(waitForMessage(s("Email or password is incorrect.")));
    EXPECT_EQ(h.location(), s("/sign-in"));
}

} // namespace

namespace {

TEST_F(AccountJourney, AConfirmationLinkUsedTwiceShowsWhyItCannotBeUsed) {
    click("createAccountButton");
    type("emailEdit", email);
    type("passwordEdit", password);
    click("agreeCheck");
    click("submitButton");
    ASSERT_TRUE(waitForMessage(s("Check your inbox to confirm your email, then sign in.")));
    const QString link = server.latestLink(email);
    ASSERT_FALSE(redirectTarget(link).isEmpty()); // followed once, elsewhere: the account is confirmed

    const QString refused = redirectTarget(link);
    ASSERT_TRUE(refused.contains(s("error="))) << refused.toStdString();
    h.platform.links.deliver(refused);
    ASSERT_TRUE(waitForMessage(s("Email link is invalid or has expired")));
    EXPECT_FALSE(h.client()->currentSession());
    EXPECT_EQ(h.location(), s("/sign-in?new=1"));
}

} // namespace
