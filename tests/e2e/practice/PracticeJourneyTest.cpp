/*
 * Runs two app installations against one server and one account to check that an interview open on
 * one installation refuses a new one on the other. Each Installation owns its own AppHarness, and
 * startSignedIn either creates the account or signs in to it. It then passes the second step and
 * records answer-feedback consent. The first starts a mock interview, and the second is shown the
 * refusal with a retry button. Once the first closes its interview, retry on the second starts
 * one.
 */
#include "backend/BackendClient.h"
#include "core/router/Routes.h"
#include "core/theme/DialogService.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/providers/ReportProviders.h"
#include "features/practice/PracticeScreen.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const char* kAnswer =
    "I would make sure the patient is safe, assess them with an ABCDE approach and escalate to my senior "
    "early. I would communicate clearly with the team and the family, document what happened, and reflect "
    "on it afterwards with my supervisor so that the department can learn from it.";

// One installation of the app: its own window, its own installation identity, the same server.
struct Installation {
    explicit Installation(const test::ServerProcess& server) : h(server.baseUrl()) {}

    // Runs its steps in order and returns false at the first one that fails: clock alignment, app
    // start and opening hold, sign-up or sign-in, dashboard, second step, consent.
    bool startSignedIn(const test::ServerProcess& server, const QString& email, bool create) {
        if (!test::alignServerClock(h, server))
            return false;
        test::verifyEverySession(h, true);
        if (!h.start())
            return false;
        h.passOpeningHold();
        const QString password = s("correct-horse-1");
        if (create) {
            if (!test::signUp(h, email, password))
                return false;
        } else {
            // An existing account signs in through the client directly, not the page; the wait for
            // the dashboard that follows covers the app's reaction.
            test::await(h.client()->signInWithPassword(email, password));
        }
        if (!h.waitForPath(s("/dashboard")))
            return false;
        if (!test::passSecondStep(h, server, email))
            return false;
        // Records answer-feedback consent for the account before any interview starts.
        test::await(h.app->container().read(answerFeedbackRepositoryProvider)->agree());
        return true;
    }

    // Null when the current page is not a PracticeScreen.
    PracticeScreen* screen() const { return qobject_cast<PracticeScreen*>(h.page()); }
    template <typename T> T* onPage(const QString& name) const {
        return h.page() ? h.page()->findChild<T*>(name) : nullptr;
    }

    test::AppHarness h;
};

class PracticeJourney : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        // A millisecond timestamp keeps the address new for each run.
        email = s("journey.%1@example.org").arg(QDateTime::currentMSecsSinceEpoch());
    }

    test::ServerProcess server{{s("--confirm-email"), s("off")}};
    QString email;
};

TEST_F(PracticeJourney, ASecondInstallationIsRefusedWhileTheFirstHoldsAnInterview) {
    Installation first(server);
    ASSERT_TRUE(first.startSignedIn(server, email, true));
    first.h.router().push(Routes::interview(s("mock"), s("st3")));
    ASSERT_TRUE(test::waitUntil([&] { return first.screen() && first.screen()->hasStarted(); }, 15000))
        << first.h.message().toStdString();

    Installation second(server);
    ASSERT_TRUE(second.startSignedIn(server, email, false));
    second.h.router().push(Routes::interview(s("mock"), s("st3")));
    // The second installation gets a load error, not a started interview.
    ASSERT_TRUE(test::waitUntil([&] { return second.screen() && second.screen()->loadError(); }, 15000));
    auto* message = second.onPage<QLabel>(s("refusedMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(),
              s("An interview is already open on your other device. Finish it there first."));
    ASSERT_TRUE(second.onPage<QPushButton>(s("retryButton")));

    // Once the first leaves its interview, trying again on the second starts one.
    auto dialogs = first.h.app->container().read(dialogServiceProvider);
    // Answers the next dialog with Accepted ahead of time, so the close below is not held by it.
    dialogs->answerNextDialog(QDialog::Accepted);
    test::click(first.onPage<QWidget>(s("closeButton")));
    ASSERT_TRUE(test::waitUntil([&] { return first.h.location() == Routes::dashboard; }, 15000));
    // Retry on the same screen succeeds only after the first installation has left its interview.
    test::click(second.onPage<QPushButton>(s("retryButton")));
    EXPECT_TRUE(test::waitUntil([&] { return second.screen() && second.screen()->hasStarted(); }, 15000))
        << (second.screen() && second.screen()->loadError() ? second.screen()->loadError()->toStdString()
                                                            : "");
}

} // namespace
