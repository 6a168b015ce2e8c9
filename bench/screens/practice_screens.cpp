// Prints, for a typed answer sent on the practice screen and for the report of a nine-question panel:
// the time until the result is painted, and the longest stall of the event loop meanwhile (how long
// the window could not answer the user). Run by hand: build/bench/screens/practice_screens [rounds]
// With --shots DIR it instead saves pictures of a question, its feedback and a panel's report.
#include "backend/BackendClient.h"
#include "bench/screens/StallMeter.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/PracticeRepository.h"
#include "data/providers/PracticeProviders.h"
#include "data/providers/ReportProviders.h"
#include "features/practice/PracticeScreen.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* kAnswer =
    "I would see the man whose NEWS2 has risen first and assess him with an ABCDE approach, treating "
    "possible sepsis. I would ask the nurse to start repeat observations and blood cultures on the phone, "
    "keep a written task list, come back to the emergency referral for a serial troponin, and escalate to "
    "my consultant early if the workload became unsafe.";

using bench::StallMeter;

struct Sample {
    double doneMs;
    double stallMs;
    int stalls; // over the stall monitor's threshold
    StallMonitor::Stall longest;
};

void report(const char* what, std::vector<Sample> samples) {
    auto pick = [&](auto member) {
        std::vector<double> v;
        for (const Sample& s : samples)
            v.push_back(s.*member);
        std::sort(v.begin(), v.end());
        return std::make_pair(v[v.size() / 2], v.back());
    };
    const auto [doneMedian, doneMax] = pick(&Sample::doneMs);
    const auto [stallMedian, stallMax] = pick(&Sample::stallMs);
    std::printf("%-40s painted %7.1f ms (max %7.1f)   longest stall %6.1f ms (max %6.1f)\n", what, doneMedian,
                doneMax, stallMedian, stallMax);
    bench::printStalls(samples);
    std::fflush(stdout);
}

// Waits until `ready` holds and the page has painted, watching for stalls throughout.
Sample measure(test::AppHarness& h, StallMeter& meter, const std::function<void()>& act,
               const std::function<bool()>& ready) {
    QElapsedTimer clock;
    meter.start();
    clock.start();
    act();
    test::waitUntil(
        [&] {
            if (!ready())
                return false;
            h.page()->repaint();
            return true;
        },
        20000);
    const double done = clock.nsecsElapsed() / 1e6;
    test::waitUntil([] { return false; }, 100);
    return {done, meter.stopMs(), meter.stalls(), meter.longestStall()};
}

PracticeScreen* practice(test::AppHarness& h) {
    return qobject_cast<PracticeScreen*>(h.page());
}

bool questionShown(test::AppHarness& h) {
    PracticeScreen* screen = practice(h);
    return screen && screen->hasStarted() && !screen->isSending() &&
           screen->findChild<QPlainTextEdit*>(QStringLiteral("answerField"));
}

// A candidate past the emailed code who agreed to feedback.
bool signIn(test::AppHarness& h, test::ServerProcess& server) {
    const QString email = QStringLiteral("practice.bench@example.org");
    if (!test::signUp(h, email, QStringLiteral("correct-horse-1")) ||
        !h.waitForPath(QStringLiteral("/dashboard")))
        return false;
    if (!test::passSecondStep(h, server, email))
        return false;
    test::await(h.app->container().read(answerFeedbackRepositoryProvider)->agree());
    return true;
}

void type(test::AppHarness& h, const QString& text) {
    h.page()->findChild<QPlainTextEdit*>(QStringLiteral("answerField"))->setPlainText(text);
}

void press(test::AppHarness& h, const char* name) {
    test::click(h.page()->findChild<QPushButton*>(QString::fromLatin1(name)));
}

// Runs a panel to its end through the screen; the location of its report.
QString finishPanel(test::AppHarness& h) {
    h.router().go(Routes::dashboard);
    h.router().push(Routes::interview(QStringLiteral("panel"), QStringLiteral("st3")));
    test::waitUntil([&] { return questionShown(h); }, 20000);
    for (int turn = 0; turn < 40 && practice(h) && !practice(h)->isComplete(); ++turn) {
        type(h, QString::fromUtf8(kAnswer));
        press(h, practice(h)->isFollowUp() ? "skipButton" : "submitButton");
        test::waitUntil([&] { return !practice(h) || !practice(h)->isSending(); }, 20000);
    }
    test::waitUntil([&] { return h.location().startsWith(QStringLiteral("/report/")); }, 20000);
    return h.location();
}

bool reportShown(test::AppHarness& h) {
    QWidget* page = h.page();
    return page && page->findChild<QWidget*>(QStringLiteral("overallCard"));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool shots = argc > 2 && QByteArray(argv[1]) == "--shots";
    const int rounds = !shots && argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    test::ServerProcess server{{QStringLiteral("--confirm-email"), QStringLiteral("off")}};
    if (!server.running()) {
        std::fprintf(stderr, "practice_screens: panelwise-server did not start\n");
        return 1;
    }
    test::AppHarness h(server.baseUrl());
    test::alignServerClock(h, server);
    test::verifyEverySession(h, true);
    h.start();
    h.passOpeningHold();
    if (!signIn(h, server)) {
        std::fprintf(stderr, "practice_screens: could not sign in\n");
        return 1;
    }
    const QJsonArray questions =
        test::await(h.client()->rpc(QStringLiteral("list_questions"),
                                    QJsonObject{{QStringLiteral("p_pathway"), QStringLiteral("st3")},
                                                {QStringLiteral("p_category"), 1},
                                                {QStringLiteral("p_specialty"), QJsonValue()},
                                                {QStringLiteral("p_subcategory"), QJsonValue()},
                                                {QStringLiteral("p_format"), QJsonValue()}}))
            .toArray();
    QString questionId;
    for (const QJsonValue& q : questions)
        if (q.toObject().value(QStringLiteral("code")).toString() == QStringLiteral("ST3-CLN-01"))
            questionId = q.toObject().value(QStringLiteral("id")).toString();

    StallMeter meter;
    if (shots) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        h.window.show();
        h.router().go(Routes::question(questionId));
        h.router().push(Routes::questionPractise(questionId));
        test::waitUntil([&] { return questionShown(h); }, 20000);
        type(h, QString::fromUtf8(kAnswer));
        test::waitUntil([] { return false; }, 300);
        h.window.grab().save(dir + QStringLiteral("/practice.png"));
        press(h, "submitButton");
        test::waitUntil([&] { return questionShown(h) && practice(h)->isFollowUp(); }, 20000);
        press(h, "skipButton");
        test::waitUntil([&] { return practice(h) && practice(h)->assessment(); }, 20000);
        test::waitUntil([] { return false; }, 300);
        h.window.grab().save(dir + QStringLiteral("/feedback.png"));
        finishPanel(h);
        test::waitUntil([&] { return reportShown(h); }, 20000);
        test::waitUntil([] { return false; }, 300);
        h.window.grab().save(dir + QStringLiteral("/report.png"));
        return 0;
    }

    std::vector<Sample> turns;
    for (int i = 0; i < rounds; ++i) {
        h.router().go(Routes::question(questionId));
        h.router().push(Routes::questionPractise(questionId));
        test::waitUntil([&] { return questionShown(h); }, 20000);
        type(h, QString::fromUtf8(kAnswer));
        turns.push_back(measure(
            h, meter, [&] { press(h, "submitButton"); },
            [&] { return questionShown(h) && practice(h)->isFollowUp(); }));
    }
    report("a typed answer sent (to its follow-up)", turns);

    const QString reportLocation = finishPanel(h);
    std::vector<Sample> reports;
    for (int i = 0; i < rounds; ++i) {
        h.router().go(Routes::dashboard);
        reports.push_back(measure(
            h, meter, [&] { h.router().push(reportLocation); }, [&] { return reportShown(h); }));
    }
    report("a nine-question panel report", reports);
    return 0;
}
