/*
 * Widget tests for the app shell and start-up: routing through the splash hold, the welcome page
 * and the session gate, along with splash layout, compact buttons, message-bar replacement,
 * start-up failure display, the logo decode limit and the date locale. Most tests build an
 * AppHarness and call start(). They then move its ManualClock by hand or call passOpeningHold(),
 * so every location check depends on exactly how much time has been advanced before it. A few
 * tests wire SessionGate, OpeningHold and Router together directly so routing rules can be checked
 * without the whole app.
 */
#include "backend/BackendClient.h"
#include "backend/SessionJson.h"
#include "core/config/AppSettings.h"
#include "core/router/OpeningHold.h"
#include "core/router/SessionGate.h"
#include "core/security/DeviceIdentity.h"
#include "core/theme/AppTheme.h"
#include "core/theme/BrandLogo.h"
#include "core/theme/MessageBar.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/providers/CoreProviders.h"
#include "features/onboarding/SplashPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

TEST(Shell, WithoutASessionTheSplashHoldsThenTheWelcomePageShows) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.location(), QStringLiteral("/splash"));
    EXPECT_TRUE(h.find<SplashPage>(QStringLiteral("splashPage")));
    // 1499 ms must still leave the splash in place, and the single millisecond added below must
    // switch to /welcome, which pins the end of the hold at exactly 1500 ms.
    h.clock->advance(std::chrono::milliseconds(1499));
    EXPECT_EQ(h.location(), QStringLiteral("/splash"));
    h.clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(h.location(), QStringLiteral("/welcome"));
    auto* create = h.find<QPushButton>(QStringLiteral("createAccountButton"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->accessibleName(), QStringLiteral("Create account"));
    auto* logo = h.page()->findChild<BrandLogo*>(QStringLiteral("brandLogo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->accessibleName(), QStringLiteral("Panelwise, UK doctors' interview practice app"));
    // The logo must have loaded a real image, not just exist as an empty widget, and its width is
    // fixed at 340 here.
    ASSERT_TRUE(logo->pixmap().isNull() == false);
    EXPECT_EQ(logo->width(), 340);
}

TEST(Shell, WelcomeButtonsLeadToSignInInTheRightMode) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    // The welcome buttons only exist once the hold has ended, so the test moves past it before
    // looking for them.
    h.passOpeningHold();
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("createAccountButton")), Qt::LeftButton);
    // Create account opens sign-in with the new=1 query, while the plain sign-in button below
    // opens it without a query.
    EXPECT_EQ(h.location(), QStringLiteral("/sign-in?new=1"));
    // go() rather than push() puts the router back on the welcome page, so the second click starts
    // from the same place as the first.
    h.router().go(QStringLiteral("/welcome"));
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("signInButton")), Qt::LeftButton);
    EXPECT_EQ(h.location(), QStringLiteral("/sign-in"));
}

TEST(Shell, AStoredSessionIsJudgedByTheGateNotSentToWelcome) {
    test::AppHarness h; // nothing listens at its backend address, so the status call fails
    Session session;
    session.accessToken = QStringLiteral("access");
    session.refreshToken = QStringLiteral("refresh");
    // The expiry is one hour after the harness clock's current time, so the stored session has not
    // expired and the gate has to judge it instead of discarding it.
    session.expiresAt = h.clock->now().toSecsSinceEpoch() + 3600;
    session.user = QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")},
                               {QStringLiteral("email"), QStringLiteral("a@b.uk")}};
    // The session goes into the fake platform store as compact JSON before start(), so it is
    // already there when the app first reads it.
    h.platform.store.values[QStringLiteral("panelwise.session")] =
        QString::fromUtf8(QJsonDocument(sessions::toJson(session)).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(h.start());
    auto gate = h.app->container().read(sessionGateProvider);
    // The gate answers asynchronously. The test waits until it leaves loading, expects
    // needsSecondStep, and expects the router to hold on /splash until the opening hold ends and
    // then go to /verify.
    ASSERT_TRUE(test::waitUntil([&] { return gate->state() != GateState::loading; }));
    EXPECT_EQ(gate->state(), GateState::needsSecondStep);
    EXPECT_EQ(h.location(), QStringLiteral("/splash"));
    h.passOpeningHold();
    EXPECT_EQ(h.location(), QStringLiteral("/verify"));
}

TEST(Shell, UnknownAddressesShowNotFoundOnlyWhenSignedIn) {
    test::FakeSecureStore store;
    DeviceIdentity identity(store);
    // The backend's reply reports second_factor_ok as true, so after refresh() the router treats
    // this gate as signed in.
    SessionGate gate(GateBackend{[] { return true; },
                                 [](QJsonObject) -> QCoro::Task<QJsonValue> {
                                     co_return QJsonObject{{QStringLiteral("second_factor_ok"), true}};
                                 }},
                     identity);
    test::await(gate.refresh());
    ManualClock clock;
    OpeningHold hold(clock);
    Router router(gate, hold);
    router.go(QStringLiteral("/no-such-page"));
    // While the hold runs, the router parks on the splash and keeps the requested address in the
    // percent-encoded from query, so /no-such-page becomes %2Fno-such-page.
    EXPECT_EQ(router.current().toString(), QStringLiteral("/splash?from=%2Fno-such-page"));
    // Advancing by exactly kDuration ends the hold, and the router then goes to the address it
    // kept in from.
    clock.advance(OpeningHold::kDuration);
    EXPECT_EQ(router.current().toString(), QStringLiteral("/no-such-page"));
    ASSERT_TRUE(router.currentPage());
    EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("notFoundPage"));
    router.go(QStringLiteral("/jobs/42")); // a page of the app whose screen is not registered here
    EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("notFoundPage"));
}

// The contrast with the previous test: when signed out, an unknown address goes to the welcome
// page, not to the not-found page.
TEST(Shell, SignedOutUnknownAddressGoesToWelcome) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    h.router().go(QStringLiteral("/no-such-page"));
    EXPECT_EQ(h.location(), QStringLiteral("/welcome"));
}

TEST(Shell, HomeWhenOpenedDirectlyBackWhenPushed) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    h.router().go(QStringLiteral("/privacy")); // a public page with an app bar
    // Opened with go(), the page has nothing to go back to, so its app bar offers Home and no
    // Back.
    QWidget* direct = h.page();
    ASSERT_TRUE(direct);
    EXPECT_TRUE(direct->findChild<QWidget*>(QStringLiteral("homeButton")));
    EXPECT_FALSE(direct->findChild<QWidget*>(QStringLiteral("backButton")));
    auto* home = direct->findChild<QWidget*>(QStringLiteral("homeButton"));
    EXPECT_EQ(home->toolTip(), QStringLiteral("Home"));

    h.router().go(QStringLiteral("/welcome"));
    // push() puts /privacy on top of /welcome, so this time the app bar offers Back instead, and
    // clicking it below pops back to /welcome.
    h.router().push(QStringLiteral("/privacy"));
    QWidget* pushed = h.page();
    EXPECT_TRUE(pushed->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_FALSE(pushed->findChild<QWidget*>(QStringLiteral("homeButton")));
    QTest::mouseClick(
        static_cast<QAbstractButton*>(pushed->findChild<QWidget*>(QStringLiteral("backButton"))),
        Qt::LeftButton);
    EXPECT_EQ(h.location(), QStringLiteral("/welcome"));
}

TEST(Splash, LogoSizeAndBarPositionFollowTheWindowWidth) {
    struct C {
        int width;
        int logo;
    };
    // Each pair is a window width and the logo width the test expects for it. 599 and 600 sit on
    // either side of the break where the logo grows from 280 to 420.
    for (const C c : {C{599, 280}, C{600, 420}, C{1280, 420}, C{360, 280}}) {
        SCOPED_TRACE(c.width);
        SplashPage page;
        page.resize(c.width, 700);
        page.show();
        EXPECT_EQ(page.logoWidth(), c.logo);
        // QRect::center() rounds down for an even height, so adding 0.5 gives the true middle.
        // Subtracting 350, half of the 700 px page height, gives the bar's offset below the page
        // centre.
        const double barCentre = page.bar()->geometry().center().y() + 0.5;
        EXPECT_NEAR(barCentre - 350.0, SplashPage::barOffset(c.logo), 1.0);
    }
    // Pins barOffset's exact value for the smaller logo, so a change to the formula shows up even
    // when the layout stays within the 1 px tolerance above.
    EXPECT_DOUBLE_EQ(SplashPage::barOffset(280), 121.28);
    SplashPage page;
    EXPECT_EQ(page.bar()->accessibleName(), QStringLiteral("Loading"));
}

TEST(Splash, ReducedMotionShowsTheBarAtOnce) {
    // The effect flag is global to the application, so its value is saved here and restored at the
    // end to keep it from leaking into later tests.
    const bool before = QApplication::isEffectEnabled(Qt::UI_General);
    QApplication::setEffectEnabled(Qt::UI_General, false);
    {
        SplashPage page;
        page.show();
        // With UI effects off, the bar is fully opaque as soon as the page is shown. With them on
        // (below), it starts faded.
        EXPECT_DOUBLE_EQ(page.barOpacity(), 1.0);
    }
    QApplication::setEffectEnabled(Qt::UI_General, true);
    {
        SplashPage page;
        page.show();
        EXPECT_LT(page.barOpacity(), 1.0);
    }
    QApplication::setEffectEnabled(Qt::UI_General, before);
}

TEST(Theme, CompactButtonsKeepTheirNaturalWidthInDialogs) {
    QDialog dialog;
    auto* row = new QHBoxLayout(&dialog);
    auto* compact = new QPushButton(QStringLiteral("Delete"));
    AppTheme::compactButton(compact);
    row->addWidget(compact);
    // Without the compact styling, the layout would stretch a lone button across most of the 600
    // px dialog. The test expects it to stay under 300 px wide and at least 44 px tall.
    dialog.resize(600, 200);
    dialog.show();
    EXPECT_LT(compact->width(), 300);
    EXPECT_GE(compact->height(), 44);
}

TEST(MessageBar, OnlyTheLatestMessageShows) {
    QWidget window;
    window.resize(800, 600);
    auto* child = new QLabel(&window);
    window.show();
    showError(child, QStringLiteral("First"));
    // The second message, given as an exception, must replace the first. The test expects the
    // runtime_error to appear as the generic connection message rather than its own text, with
    // exactly one MessageBar in the window.
    showError(child, std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_EQ(MessageBar::of(child)->text(),
              QStringLiteral("Could not reach Panelwise. Check your connection and try again."));
    EXPECT_EQ(window.findChildren<MessageBar*>().size(), 1);
}

TEST(StartUp, ABackendClientThatCannotStartShowsWhy) {
    test::AppHarness h;
    // The provider's factory is replaced before start() and throws. The test expects start() to
    // still succeed, show the exception's message in the failure label and build no router.
    h.app->container().overrideWith(backendClientProvider,
                                    std::function<std::shared_ptr<BackendClient>(Container&)>(
                                        [](Container&) -> std::shared_ptr<BackendClient> {
                                            throw std::runtime_error("The backend address is not valid.");
                                        }));
    ASSERT_TRUE(h.start());
    auto* reason = h.find<QLabel>(QStringLiteral("startupFailureReason"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("The backend address is not valid."));
    EXPECT_FALSE(h.app->router());
}

TEST(StartUp, ASlowLogoDelaysStartUpByAtMostOneSecond) {
    ManualClock clock;
    auto release = std::make_shared<QSemaphore>();
    bool done = false;
    // The decode blocks on the semaphore, so only the one-second limit on the clock can end the
    // wait: not done at 999 ms, done once the clock reaches 1000 ms.
    auto task = decodeOpeningLogo(clock, [release] {
        release->acquire(); // a decode that hangs until the test ends
        return QImage();
    });
    QObject anchor;
    // anchor acts as the context object for the continuation that sets done.
    QCoro::connect(std::move(task), &anchor, [&] { done = true; });
    clock.advance(std::chrono::milliseconds(999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::waitUntil([&] { return done; }, 2000));
    // Releasing the semaphore lets the blocked decode return, and waitForDone keeps its pool
    // thread from outliving this test's locals.
    release->release();
    QThreadPool::globalInstance()->waitForDone();
}

TEST(StartUp, AMissingLogoEndsTheWaitAtOnceAndCachesNothing) {
    ManualClock clock; // never moved: the wait must end on the failed decode, not on the limit
    // Emptying the cache first means the lookup at the end can only find something this decode put
    // there.
    QPixmapCache::clear();
    bool done = false;
    QObject anchor;
    // Loading from a resource path that does not exist gives a null QImage, which should end the
    // wait at once.
    QCoro::connect(decodeOpeningLogo(clock, [] { return QImage(QStringLiteral(":/no/such/logo.png")); }),
                   &anchor, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 5000));
    QPixmap cached;
    EXPECT_FALSE(QPixmapCache::find(BrandLogo::resourcePath(BrandLogo::Asset::Full), &cached));
}

TEST(StartUp, DatesAreBritish) {
    // After initLocale, the default QLocale has to write 4 March 2026 as day/month/year, both
    // through an explicit pattern and through its own short format.
    initLocale();
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 4), QStringLiteral("dd/MM/yyyy")),
              QStringLiteral("04/03/2026"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat), QStringLiteral("04/03/2026"));
}

} // namespace
