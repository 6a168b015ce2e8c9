// Prints, for the question bank screen and the largest category of each pathway: the time from
// navigation to the first painted list, and the longest stall of the event loop meanwhile (how long
// the window could not answer the user). Run by hand: build/bench/screens/bank_screens [rounds]
// With --shots DIR it instead saves pictures of the category and question detail screens.
#include "bench/screens/StallMeter.h"
#include "core/theme/Card.h"
#include "core/ui/Router.h"
#include "data/QuestionRepository.h"
#include "data/providers/QuestionProviders.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::StallMeter;

struct Sample {
    double firstListMs;
    double stallMs;
    int stalls; // over the stall monitor's threshold
    StallMonitor::Stall longest;
};

Sample measure(test::AppHarness& h, const QString& location, const QString& section, StallMeter& meter) {
    QElapsedTimer clock;
    meter.start();
    clock.start();
    h.router().go(location);
    test::waitUntil(
        [&] {
            QWidget* page = h.page();
            QWidget* list = page ? page->findChild<QWidget*>(section) : nullptr;
            if (!list || list->findChildren<Card*>().isEmpty())
                return false;
            page->repaint(); // painted, not only built
            return true;
        },
        20000);
    const double first = clock.nsecsElapsed() / 1e6;
    // Let the rest of the page settle while still watching for stalls.
    test::waitUntil([] { return false; }, 200);
    return {first, meter.stopMs(), meter.stalls(), meter.longestStall()};
}

void report(const char* what, std::vector<Sample> samples) {
    auto pick = [&](auto member) {
        std::vector<double> v;
        for (const Sample& s : samples)
            v.push_back(s.*member);
        std::sort(v.begin(), v.end());
        return std::make_pair(v[v.size() / 2], v.back());
    };
    const auto [firstMedian, firstMax] = pick(&Sample::firstListMs);
    const auto [stallMedian, stallMax] = pick(&Sample::stallMs);
    std::printf("%-40s first list %7.1f ms (max %7.1f)   longest stall %6.1f ms (max %6.1f)\n", what,
                firstMedian, firstMax, stallMedian, stallMax);
    bench::printStalls(samples);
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
        std::fprintf(stderr, "bank_screens: panelwise-server did not start\n");
        return 1;
    }
    test::AppHarness h(server.baseUrl());
    test::alignServerClock(h, server);
    test::verifyEverySession(h, true);
    h.start();
    h.passOpeningHold();
    if (!test::signUp(h, QStringLiteral("bench@example.org"), QStringLiteral("correct-horse-1")) ||
        !h.waitForPath(QStringLiteral("/dashboard"))) {
        std::fprintf(stderr, "bank_screens: could not sign in\n");
        return 1;
    }
    StallMeter meter;
    if (shots) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        h.window.show();
        measure(h, QStringLiteral("/practice?pathway=st3"), QStringLiteral("catalogueSection"), meter);
        measure(h, QStringLiteral("/practice/st3/4"), QStringLiteral("questionSection"), meter);
        test::waitUntil([] { return false; }, 500);
        h.window.grab().save(dir + QStringLiteral("/category.png"));
        QWidget* list = h.page()->findChild<QWidget*>(QStringLiteral("questionSection"));
        test::click(list->findChildren<Card*>().first());
        test::waitUntil(
            [&] { return h.page()->findChild<QWidget*>(QStringLiteral("showModelAnswerButton")); }, 5000);
        test::waitUntil([] { return false; }, 500);
        h.window.grab().save(dir + QStringLiteral("/question.png"));
        return 0;
    }
    std::vector<Sample> bank;
    for (int i = 0; i < rounds; ++i)
        bank.push_back(
            measure(h, QStringLiteral("/practice?pathway=st3"), QStringLiteral("catalogueSection"), meter));
    report("question bank (st3)", bank);

    auto repository = h.app->container().read(questionRepositoryProvider);
    for (const char* pathway : {"st3", "trust_grade", "locum_consultant", "substantive_consultant"}) {
        const QString code = QString::fromLatin1(pathway);
        CategorySummary largest;
        for (const CategorySummary& c : test::await(repository->catalogue(code, std::nullopt)))
            if (c.published > largest.published)
                largest = c;
        std::vector<Sample> category;
        for (int i = 0; i < rounds; ++i)
            category.push_back(measure(h, QStringLiteral("/practice/%1/%2").arg(code).arg(largest.number),
                                       QStringLiteral("questionSection"), meter));
        const QByteArray label = QStringLiteral("category %1/%2 (%3 questions)")
                                     .arg(code)
                                     .arg(largest.number)
                                     .arg(largest.published)
                                     .toUtf8();
        report(label.constData(), category);
    }
    return 0;
}
