#include "core/theme/BottomSheet.h"
#include "core/theme/Card.h"
#include "core/theme/DialogService.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/providers/DashboardProviders.h"
#include "features/dashboard/DashboardPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAccessible>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

Pathway pathway(const QString& code, const QString& name, const QString& description = {}) {
    return Pathway{code, name, description};
}

QList<Pathway> twoPathways() {
    return {pathway(QStringLiteral("st3"), QStringLiteral("ST3 Specialty Training"),
                    QStringLiteral("Entry to ST3.")),
            pathway(QStringLiteral("locum_consultant"), QStringLiteral("Locum Consultant"))};
}

// The pathway entry answers from `rows` after `delay` of virtual time (none: at once), counting loads.
struct FakePathways {
    QList<Pathway> rows;
    bool fail = false;
    int loads = 0;
};

QCoro::Task<QList<Pathway>> answer(FakePathways* fake) {
    ++fake->loads;
    if (fake->fail)
        throw std::runtime_error("offline");
    co_return QList<Pathway>(fake->rows);
}

void useFake(test::AppHarness& h, FakePathways* fake) {
    h.app->container().overrideWith(pathwaysProvider, std::function<QCoro::Task<QList<Pathway>>(Container&)>(
                                                          [fake](Container&) { return answer(fake); }));
}

QStringList pathwayCards(test::AppHarness& h) {
    QStringList names;
    auto* section = h.find<QWidget>(QStringLiteral("pathwaySection"));
    if (!section)
        return names;
    for (Card* card : section->findChildren<Card*>())
        names << card->objectName();
    return names;
}

BottomSheet* openSheet(test::AppHarness& h) {
    BottomSheet* sheet = nullptr;
    test::waitUntil(
        [&] {
            sheet = h.find<BottomSheet>(QStringLiteral("bottomSheet"));
            return sheet && sheet->isVisible();
        },
        2000);
    return sheet;
}

// The dashboard of a verified candidate, its pathways answered by `fake` (set up before open()).
class DashboardPageTest : public ::testing::Test {
  protected:
    void open() {
        useFake(h, &fake);
        openAsIs();
    }
    // Opens with whatever pathway entry the test put in place (the real one by default).
    void openAsIs() {
        test::verifyEverySession(h, false);
        ASSERT_TRUE(test::startAtDashboard(h));
    }

    test::AppHarness h;
    FakePathways fake{twoPathways()};
};

TEST_F(DashboardPageTest, CardsInOrderEachPushingItsPage) {
    open();

    // Each card pushes its page; the pathway cards show what the pathway rows say.
    struct Case {
        const char* card;
        const char* pushes;
        std::optional<Pathway> shows;
    };
    const QList<Pathway> rows = twoPathways();
    const Case cases[] = {
        {"profileCard", "/profile", std::nullopt},
        {"uspsCard", "/usps", std::nullopt},
        {"jobsCard", "/jobs", std::nullopt},
        {"historyCard", "/history", std::nullopt},
        {"pathwayCard_st3", "/practice?pathway=st3", rows[0]},
        {"pathwayCard_locum_consultant", "/practice?pathway=locum_consultant", rows[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        auto* card = h.find<Card>(QString::fromUtf8(c.card));
        ASSERT_TRUE(card);
        EXPECT_FALSE(card->title().isEmpty());
        if (c.shows) {
            EXPECT_EQ(card->title(), c.shows->name);
            // A pathway without a description has an empty subtitle.
            EXPECT_EQ(card->subtitle(), c.shows->description);
        }
        // A screen reader hears the title and can press the card.
        EXPECT_EQ(card->accessibleName(), card->title());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        for (const bool byReader : {false, true}) {
            if (byReader)
                accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            else
                test::click(card);
            EXPECT_EQ(h.location(), QString::fromUtf8(c.pushes));
            // Pushed, so back returns to the dashboard.
            ASSERT_TRUE(h.router().canPop());
            h.router().pop();
            EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));
        }
    }

    // Top to bottom: the three cards, the full interviews, history, then the pathways.
    QStringList order;
    for (const char* name : {"profileCard", "uspsCard", "jobsCard", "mockInterviewCard", "panelInterviewCard",
                             "historyCard", "pathwayCard_st3", "pathwayCard_locum_consultant"})
        order << QString::fromUtf8(name);
    QList<int> ys;
    for (const QString& name : order)
        ys << h.find<Card>(name)->mapTo(h.page(), QPoint(0, 0)).y();
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end())) << order.join(u' ').toStdString();

    // One card per full interview kind, in the kinds' order, titled as the kind.
    for (const FullInterview& kind : FullInterview::all()) {
        auto* card = h.find<Card>(kind.wireValue + QStringLiteral("InterviewCard"));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->title(), kind.title);
        EXPECT_EQ(card->subtitle(), kind.subtitle);
    }
    EXPECT_EQ(h.find<QToolButton>(QStringLiteral("accountMenuButton"))->toolTip(), QStringLiteral("Account"));
    // The home page has no back or home button of its own.
    EXPECT_FALSE(h.page()->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_FALSE(h.page()->findChild<QWidget*>(QStringLiteral("homeButton")));
}

TEST_F(DashboardPageTest, PathwaysStatesAndRefresh) {
    fake.fail = true;
    open();
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QLabel>(QStringLiteral("pathwaysError")); }));
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("pathwaysError"))->text(),
              QStringLiteral("Could not load pathways. Pull to retry."));
    EXPECT_EQ(fake.loads, 1);

    // The refresh button reloads; the rest of the page worked all along.
    fake.fail = false;
    test::click(h.find<QToolButton>(QStringLiteral("refreshPathwaysButton")));
    EXPECT_EQ(fake.loads, 2);
    ASSERT_TRUE(test::waitUntil([&] { return h.find<Card>(QStringLiteral("pathwayCard_st3")); }));
    EXPECT_FALSE(h.find<QLabel>(QStringLiteral("pathwaysError")) &&
                 h.find<QLabel>(QStringLiteral("pathwaysError"))->isVisible());

    // F5 reloads too; an empty list leaves the section empty.
    fake.rows.clear();
    QTest::keyClick(h.find<Card>(QStringLiteral("profileCard")), Qt::Key_F5);
    EXPECT_EQ(fake.loads, 3);
    ASSERT_TRUE(test::waitUntil([&] { return !h.find<Card>(QStringLiteral("pathwayCard_st3")); }));
    EXPECT_TRUE(h.find<QWidget>(QStringLiteral("pathwaySection"))->findChildren<Card*>().isEmpty());
}

TEST_F(DashboardPageTest, ShowsASpinnerWhileThePathwaysLoad) {
    // A load that waits on the virtual clock, so the loading state stays until the test moves time.
    ManualClock* clock = h.clock;
    h.app->container().overrideWith(
        pathwaysProvider, std::function<QCoro::Task<QList<Pathway>>(Container&)>([clock](Container&) {
            return [](ManualClock* c) -> QCoro::Task<QList<Pathway>> {
                co_await c->delay(5s);
                co_return twoPathways();
            }(clock);
        }));
    openAsIs();
    EXPECT_TRUE(h.find<QWidget>(QStringLiteral("pathwaysSpinner")));
    h.clock->advance(5s);
    ASSERT_TRUE(test::waitUntil([&] { return h.find<Card>(QStringLiteral("pathwayCard_st3")); }));
}

TEST_F(DashboardPageTest, FullInterviewSheetListsPathwaysAndPushesTheChoice) {
    open();

    struct Case {
        const char* card;
        const char* heading;
        const char* pick;
        const char* pushes;
    };
    const Case cases[] = {
        {"mockInterviewCard", "Full mock interview: which interview are you preparing for?",
         "sheetPathway_st3", "/interview/mock?pathway=st3"},
        {"panelInterviewCard", "Three-member panel: which interview are you preparing for?",
         "sheetPathway_locum_consultant", "/interview/panel?pathway=locum_consultant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        test::click(h.find<Card>(QString::fromUtf8(c.card)));
        BottomSheet* sheet = openSheet(h);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("bottomSheetHeading"))->text(),
                  QString::fromUtf8(c.heading));
        QStringList rows;
        for (auto* row : sheet->findChildren<QPushButton*>())
            rows << row->accessibleName();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("ST3 Specialty Training"),
                                     QStringLiteral("Locum Consultant")}));
        test::click(sheet->findChild<QPushButton*>(QString::fromUtf8(c.pick)));
        ASSERT_TRUE(test::waitUntil([&] { return h.location() == QString::fromUtf8(c.pushes); }, 2000))
            << h.location().toStdString();
        h.router().pop();
        EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));
    }
}

TEST_F(DashboardPageTest, DismissingTheSheetGoesNowhere) {
    open();
    test::click(h.find<Card>(QStringLiteral("mockInterviewCard")));
    BottomSheet* sheet = openSheet(h);
    ASSERT_TRUE(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::waitUntil([&] { return !h.find<BottomSheet>(QStringLiteral("bottomSheet")); }, 1000);
    EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));

    // An answer given in advance takes the same path as a dismissal.
    h.app->container().read(dialogServiceProvider)->answerNextChoice(std::nullopt);
    test::click(h.find<Card>(QStringLiteral("panelInterviewCard")));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));
}

TEST_F(DashboardPageTest, WithNoActivePathwaysTheSheetShowsOnlyItsHeading) {
    fake.rows.clear();
    open();
    test::click(h.find<Card>(QStringLiteral("mockInterviewCard")));
    BottomSheet* sheet = openSheet(h);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChildren<QPushButton*>().isEmpty());
    sheet->reject();
}

TEST_F(DashboardPageTest, StartingAnInterviewWhilePathwaysCannotLoadShowsTheFailureAndNoSheet) {
    openAsIs(); // the real entry: nothing listens at the backend address
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QLabel>(QStringLiteral("pathwaysError")); }, 10000));
    auto dialogs = h.app->container().read(dialogServiceProvider);
    test::click(h.find<Card>(QStringLiteral("panelInterviewCard")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return MessageBar::of(h.page()) && !MessageBar::of(h.page())->text().isEmpty(); }));
    EXPECT_EQ(MessageBar::of(h.page())->text(),
              QStringLiteral("Could not reach Panelwise. Check your connection and try again."));
    EXPECT_EQ(dialogs->asked(), 0);
    EXPECT_EQ(h.location(), QStringLiteral("/dashboard"));
}

TEST_F(DashboardPageTest, AnInterviewStartedWhilePathwaysLoadEndsWithThePage) {
    // A load that never settles: the virtual clock is never moved past it.
    ManualClock* clock = h.clock;
    h.app->container().overrideWith(
        pathwaysProvider, std::function<QCoro::Task<QList<Pathway>>(Container&)>([clock](Container&) {
            return [](ManualClock* c) -> QCoro::Task<QList<Pathway>> {
                co_await c->delay(std::chrono::hours(24));
                co_return twoPathways();
            }(clock);
        }));
    openAsIs();
    test::click(h.find<Card>(QStringLiteral("mockInterviewCard")));

    h.router().go(QStringLiteral("/privacy"));
    // Pages are deleted later; deferred deletions do not run inside a nested event processing.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !h.find<DashboardPage>(QStringLiteral("dashboardPage"));
        },
        2000));
    // Once the page has gone, only this test watches the entry: the waiting start let go of it.
    Watch<QList<Pathway>> watch = h.app->container().watch(pathwaysProvider);
    EXPECT_TRUE(test::waitUntil([&] { return watch.notifier()->watchers() == 1; }, 2000))
        << watch.notifier()->watchers() << " watchers";
    EXPECT_FALSE(h.find<BottomSheet>(QStringLiteral("bottomSheet")));
}

TEST(DashboardServer, ListsTheActivePathwaysInTheirOrder) {
    test::ServerProcess server({QStringLiteral("--confirm-email"), QStringLiteral("off")});
    ASSERT_TRUE(server.running());
    test::AppHarness h(server.baseUrl());
    ASSERT_TRUE(test::alignServerClock(h, server));
    test::verifyEverySession(h, true);
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    ASSERT_TRUE(test::signUp(h, QStringLiteral("pathways@example.org"), QStringLiteral("correct-horse-1")));
    ASSERT_TRUE(h.waitForPath(QStringLiteral("/dashboard")));
    ASSERT_TRUE(test::waitUntil([&] { return h.find<Card>(QStringLiteral("pathwayCard_st3")); }, 10000));
    // The bank's reference list: four active pathways in display order; the closed grade never shows.
    EXPECT_EQ(pathwayCards(h),
              (QStringList{QStringLiteral("pathwayCard_st3"), QStringLiteral("pathwayCard_trust_grade"),
                           QStringLiteral("pathwayCard_locum_consultant"),
                           QStringLiteral("pathwayCard_substantive_consultant")}));
    EXPECT_EQ(h.find<Card>(QStringLiteral("pathwayCard_trust_grade"))->title(),
              QStringLiteral("Registrar \u2013 Trust Grade"));
    test::click(h.find<Card>(QStringLiteral("pathwayCard_substantive_consultant")));
    EXPECT_EQ(h.location(), QStringLiteral("/practice?pathway=substantive_consultant"));
}

} // namespace
