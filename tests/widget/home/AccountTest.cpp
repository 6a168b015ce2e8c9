/*
 * Tests the account menu on the dashboard, the delete-account dialog on its own, and the menu's
 * sign-out and deletion against a real server. The dialog tests give it a delete action built from
 * failAfter or succeedAfter. Both wait one second on a ManualClock, so a test can hold the dialog
 * busy and then release it with clock.advance. DialogFixture owns that clock, a shown host widget
 * and a call counter that the action bumps. The server tests sign up, wait for the gate to route
 * to the dashboard, and later wait for the welcome page.
 */
#include "backend/BackendClient.h"
#include "backend/BackendErrors.h"
#include "core/async/Clock.h"
#include "core/config/AppSettings.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/ui/Router.h"
#include "data/BackendFailure.h"
#include "features/account/AccountMenu.h"
#include "features/account/DeleteAccountDialog.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Deletion doubles: the dialog's behaviour does not depend on what the server says, only on
// whether the call succeeds, fails or is still running.
QCoro::Task<void> failAfter(ManualClock* clock) {
    // Waits on the virtual clock, so the failure only arrives once the test advances it by a
    // second; the thrown message is what the host's message bar later shows.
    co_await clock->delay(1s);
    throw NetworkFailure(QStringLiteral("Something went wrong. Please try again."));
}

// Counts the invocation, then finishes normally after one virtual second.
QCoro::Task<void> succeedAfter(ManualClock* clock, int* calls) {
    ++*calls;
    co_await clock->delay(1s);
}

struct DialogFixture {
    // Declared before host, so it is destroyed after host and the dialog parented to it.
    ManualClock clock;
    QWidget host;
    int calls = 0;
    // A QPointer reads null once the dialog is deleted, which the success case relies on.
    QPointer<DeleteAccountDialog> dialog;

    // fails picks the failing action; both lambdas hold raw pointers into this fixture, so the
    // fixture has to outlive the dialog.
    explicit DialogFixture(bool fails) {
        host.resize(800, 600);
        host.show();
        ManualClock* c = &clock;
        int* n = &calls;
        DeleteAccountDialog::DeleteAction action;
        if (fails)
            action = [c, n] {
                ++*n;
                return failAfter(c);
            };
        else
            action = [c, n] { return succeedAfter(c, n); };
        dialog = new DeleteAccountDialog(action, &host);
        dialog->open();
    }
    QLineEdit* field() const { return dialog->findChild<QLineEdit*>(QStringLiteral("deleteConfirmField")); }
    QPushButton* confirm() const {
        return dialog->findChild<QPushButton*>(QStringLiteral("confirmDeleteButton"));
    }
    QPushButton* cancel() const {
        return dialog->findChild<QPushButton*>(QStringLiteral("cancelDeleteButton"));
    }
    Spinner* spinner() const { return dialog->findChild<Spinner*>(QStringLiteral("spinner")); }
};

TEST(AccountMenu, EntriesInOrder) {
    test::AppHarness h;
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    auto* button = h.find<AccountMenu>(QStringLiteral("accountMenuButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Account"));
    QStringList entries;
    // Separators become "---" and actions become "objectName=text", so one list compares both the
    // order and the labels.
    for (QAction* action : button->menu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("---")
                                          : action->objectName() + u'=' + action->text());
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("privacy=Privacy notice"),
                           QStringLiteral("support=Contact support"), QStringLiteral("---"),
                           QStringLiteral("sign_out=Sign out"), QStringLiteral("delete=Delete account")}));
}

TEST(AccountMenu, PrivacyNoticeIsPushedOverTheDashboard) {
    test::AppHarness h;
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    test::chooseAccountEntry(h, QStringLiteral("privacy"));
    ASSERT_EQ(h.location(), QStringLiteral("/privacy"));
    test::click(h.page()->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));
}

TEST(AccountMenu, ContactSupportOpensAMailOrSaysWhereToWrite) {
    const QString address = AppSettings::supportEmail();
    struct Case {
        bool opens;
        QString message;
    };
    // In the first case the launcher opens the mail link and no message shows; in the second it
    // refuses, and the page tells the user where to write.
    for (const Case& c : {Case{true, QString()}, Case{false, QStringLiteral("Email us at ") + address}}) {
        SCOPED_TRACE(c.opens);
        test::AppHarness h;
        h.platform.launcher.opens = c.opens;
        test::verifyEverySession(h, false);
        ASSERT_TRUE(test::startAtDashboard(h));
        test::chooseAccountEntry(h, QStringLiteral("support"));
        // The mailto link is requested in both cases; in the fully encoded form, the space in the
        // subject becomes %20.
        ASSERT_TRUE(test::waitUntil([&] { return !h.platform.launcher.opened.isEmpty(); }, 2000));
        const QUrl mail = h.platform.launcher.opened.first();
        EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
                  QStringLiteral("mailto:") + address + QStringLiteral("?subject=Panelwise%20support"));
        // Lets the message bar update after the launcher answers; a missing bar counts as an empty
        // message.
        QCoreApplication::processEvents();
        MessageBar* bar = MessageBar::of(h.page());
        EXPECT_EQ(bar ? bar->text() : QString(), c.message);
    }
}

TEST(DeleteAccountDialog, TheConfirmWordIsTrimmedAndCaseFree) {
    DialogFixture f(false);
    EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Delete your account?"));
    EXPECT_EQ(f.field()->accessibleName(), QStringLiteral("Type DELETE to confirm"));
    struct Case {
        const char* typed;
        bool enabled;
    };
    // Surrounding spaces and letter case are ignored, but an inner space or an extra character
    // keeps the button disabled.
    for (const Case& c : {Case{"", false}, Case{"DELET", false}, Case{"delete", true}, Case{" Delete ", true},
                          Case{"DELETE", true}, Case{"DELETE!", false}, Case{"DE LETE", false}}) {
        SCOPED_TRACE(c.typed);
        f.field()->clear();
        QTest::keyClicks(f.field(), QString::fromUtf8(c.typed));
        EXPECT_EQ(f.confirm()->isEnabled(), c.enabled);
    }
}

TEST(DeleteAccountDialog, NothingCanBeUsedWhileDeletingAndAFailureLeavesItReady) {
    DialogFixture f(true);
    QTest::keyClicks(f.field(), QStringLiteral("delete"));
    test::click(f.confirm());
    EXPECT_EQ(f.calls, 1);
    EXPECT_TRUE(f.dialog->busy());
    EXPECT_FALSE(f.field()->isEnabled());
    EXPECT_FALSE(f.cancel()->isEnabled());
    EXPECT_FALSE(f.confirm()->isEnabled());
    // While busy, the confirm button's label is cleared and the spinner shows.
    EXPECT_TRUE(f.confirm()->text().isEmpty());
    EXPECT_TRUE(f.spinner()->isVisible());
    QTest::keyClick(f.dialog, Qt::Key_Escape); // cannot walk away from a running deletion
    EXPECT_TRUE(f.dialog->isVisible());

    // Releases the failing action: the dialog stays open, re-enables its controls, keeps the typed
    // word and shows the thrown message on the host's message bar.
    f.clock.advance(1s);
    ASSERT_TRUE(f.dialog);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_FALSE(f.dialog->busy());
    EXPECT_EQ(f.field()->text(), QStringLiteral("delete"));
    EXPECT_TRUE(f.field()->isEnabled());
    EXPECT_TRUE(f.cancel()->isEnabled());
    EXPECT_TRUE(f.confirm()->isEnabled());
    EXPECT_EQ(f.confirm()->text(), QStringLiteral("Delete account"));
    EXPECT_FALSE(f.spinner()->isVisible());
    EXPECT_EQ(MessageBar::of(&f.host)->text(), QStringLiteral("Something went wrong. Please try again."));

    // Ready to retry with the same word.
    test::click(f.confirm());
    // A second invocation shows that a failure leaves the dialog ready to retry without retyping.
    EXPECT_EQ(f.calls, 2);
}

TEST(DeleteAccountDialog, SuccessClosesItAndCancelClosesWithoutDeleting) {
    {
        DialogFixture f(false);
        QTest::keyClicks(f.field(), QStringLiteral("DELETE"));
        test::click(f.confirm());
        EXPECT_TRUE(f.dialog->isVisible());
        f.clock.advance(1s);
        // After success the dialog is either hidden or already deleted; the QPointer makes both
        // cases checkable.
        EXPECT_TRUE(!f.dialog || !f.dialog->isVisible());
        EXPECT_EQ(f.calls, 1);
    }
    {
        DialogFixture f(false);
        QTest::keyClicks(f.field(), QStringLiteral("DELETE"));
        test::click(f.cancel());
        // Cancel closes the dialog at once, and the action never runs.
        EXPECT_FALSE(f.dialog->isVisible());
        EXPECT_EQ(f.calls, 0);
    }
}

// Against the real server: the menu's sign-out and deletion end the session and the gate moves
// the user to the welcome page by itself.
class AccountServer : public ::testing::Test {
  protected:
    // Confirmation is off, so signing up gives a session straight away.
    test::ServerProcess server{{QStringLiteral("--confirm-email"), QStringLiteral("off")}};
};

TEST_F(AccountServer, SignOutLeadsToTheWelcomePage) {
    ASSERT_TRUE(server.running());
    test::AppHarness h(server.baseUrl());
    ASSERT_TRUE(test::alignServerClock(h, server));
    test::verifyEverySession(h, true);
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    ASSERT_TRUE(test::signUp(h, QStringLiteral("leaving@example.org"), QStringLiteral("correct-horse-1")));
    ASSERT_TRUE(h.waitForPath(QStringLiteral("/dashboard")));
    test::chooseAccountEntry(h, QStringLiteral("sign_out"));
    ASSERT_TRUE(h.waitForPath(QStringLiteral("/welcome")));
    EXPECT_FALSE(h.client()->currentSession().has_value());
}

TEST_F(AccountServer, DeletingTheAccountLeadsToTheWelcomePageAndTheAccountIsGone) {
    ASSERT_TRUE(server.running());
    const QString email = QStringLiteral("gone@example.org");
    const QString password = QStringLiteral("correct-horse-1");
    test::AppHarness h(server.baseUrl());
    ASSERT_TRUE(test::alignServerClock(h, server));
    test::verifyEverySession(h, true);
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    ASSERT_TRUE(test::signUp(h, email, password));
    ASSERT_TRUE(h.waitForPath(QStringLiteral("/dashboard")));

    test::chooseAccountEntry(h, QStringLiteral("delete"));
    DeleteAccountDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            dialog = h.find<DeleteAccountDialog>(QStringLiteral("deleteAccountDialog"));
            return dialog && dialog->isVisible();
        },
        2000));
    // Lower case with surrounding spaces, which the trimmed, case-free rule accepts.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("deleteConfirmField")),
                     QStringLiteral(" delete "));
    test::click(dialog->findChild<QPushButton*>(QStringLiteral("confirmDeleteButton")));
    ASSERT_TRUE(h.waitForPath(QStringLiteral("/welcome")));
    // The dialog goes with a deferred delete, which a test's own event processing never runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h.find<DeleteAccountDialog>(QStringLiteral("deleteAccountDialog")));

    // Signing in with the same credentials has to throw: FAIL marks the case where it does not,
    // and any exception is turned into a BackendFailure so its message can be compared.
    try {
        test::await(h.client()->signInWithPassword(email, password));
        FAIL() << "signed in to a deleted account";
    } catch (...) {
        EXPECT_EQ(BackendFailure::from(std::current_exception()).message(),
                  QStringLiteral("Email or password is incorrect."));
    }
}

} // namespace
