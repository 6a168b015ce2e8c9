#include "app.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "core/async/StallMonitor.h"
#include "core/config/AppSettings.h"
#include "core/router/OpeningHold.h"
#include "core/router/Routes.h"
#include "core/router/SessionGate.h"
#include "core/theme/AppTheme.h"
#include "core/theme/BrandLogo.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "core/ui/StartupFailurePage.h"
#include "data/providers/CoreProviders.h"
#include "features/account/AccountMenu.h"
#include "features/auth/AuthScreens.h"
#include "features/dashboard/DashboardScreens.h"
#include "features/jobs/JobScreens.h"
#include "features/legal/LegalScreens.h"
#include "features/onboarding/SplashPage.h"
#include "features/onboarding/WelcomePage.h"
#include "features/practice/PracticeScreens.h"
#include "features/profile/ProfileScreens.h"
#include "features/questions/QuestionScreens.h"
#include "features/reports/ReportScreens.h"
#include "features/usps/UspScreens.h"
#include "platform/PluginRegistry.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// The brand images live in a static library; naming its resource initialiser keeps the linker
// from dropping them.
static void initBrandResources() {
    Q_INIT_RESOURCE(brand);
}

namespace {
const QString kMemoryOnlyNotice = QStringLiteral(
    "This computer has no keyring service, so Panelwise cannot keep you signed in after you close it. "
    "You will sign in again next time.");
} // namespace

const Provider<Router> routerProvider{[](Container& c) {
    auto gate = c.read(sessionGateProvider);
    auto hold = c.read(openingHoldProvider);
    auto router = std::make_shared<Router>(*gate, *hold);
    Router* r = router.get();
    Container* container = &c;
    router->setScreen(Routes::splash, [](const RouteMatch&, const Location&) { return new SplashPage; });
    router->setScreen(Routes::welcome,
                      [r](const RouteMatch&, const Location&) { return new WelcomePage(*r); });
    registerAuthScreens(*router, c);
    // Features never include each other: the one place that knows them all wires them together.
    registerDashboardScreens(
        *router, c, [r, container](QWidget* parent) { return new AccountMenu(*r, *container, parent); });
    registerLegalScreens(*router);
    registerQuestionScreens(*router, c);
    registerPracticeScreens(*router, c);
    registerReportScreens(*router, c);
    registerUspScreens(*router, c);
    registerJobScreens(*router, c);
    registerProfileScreens(*router, c);
    return router;
}};

namespace {
// Completes once, on whichever of its causes comes first.
class Once : public QObject {
    Q_OBJECT
  public:
    bool done = false;
    void finish() {
        if (done)
            return;
        done = true;
        Q_EMIT finished();
    }
  Q_SIGNALS:
    void finished();
};

// Finishes on the turn after the watched page has painted: the page paints before its children,
// and the next turn comes after the whole frame.
class PaintWait final : public Once {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &Once::finish);
        return false;
    }
};
} // namespace

// Completes when the decode finishes or the clock passes one second, whichever comes first.
QCoro::Task<void> decodeOpeningLogo(Clock& clock, std::function<QImage()> decode) {
    const QString path = BrandLogo::resourcePath(BrandLogo::Asset::Full);
    if (!decode)
        decode = [] { return BrandLogo::decode(BrandLogo::Asset::Full); };
    auto wait = std::make_shared<Once>();
    auto watcher = std::make_shared<QFutureWatcher<QImage>>();
    QObject::connect(watcher.get(), &QFutureWatcherBase::finished, wait.get(), [wait, watcher, path] {
        // Taken rather than copied, so the pixmap is made from the decoded pixels in place.
        QImage image = watcher->future().takeResult();
        if (!image.isNull())
            QPixmapCache::insert(path, QPixmap::fromImage(std::move(image)));
        wait->finish();
    });
    TimerHandle timeout = clock.after(std::chrono::seconds(1), [wait] { wait->finish(); });
    watcher->setFuture(QtConcurrent::run(decode));
    if (!wait->done)
        co_await qCoro(wait.get(), &Once::finished);
    timeout.cancel();
}

// Completes once the frame that painted `page` has gone out, or when `clock` passes one second: a
// window that is never shown (or a page replaced before it was painted) must not hold start-up.
QCoro::Task<void> firstPaint(QWidget* page, Clock& clock) {
    if (!page)
        co_return;
    auto wait = std::make_shared<PaintWait>();
    page->installEventFilter(wait.get());
    TimerHandle limit = clock.after(std::chrono::seconds(1), [wait] { wait->finish(); });
    co_await qCoro(wait.get(), &Once::finished);
    limit.cancel();
}

PanelwiseApp::PanelwiseApp(const platform::PluginRegistry& plugins, QStringList arguments, QWidget* parent,
                           std::unique_ptr<Clock> clock)
    : QWidget(parent), m_plugins(plugins), m_arguments(std::move(arguments)),
      m_clock(clock ? std::move(clock) : std::make_unique<QtClock>()),
      m_container(std::make_unique<Container>()), m_stallMonitor(StallMonitor::fromEnvironment()) {
    initBrandResources();
    setObjectName(QStringLiteral("panelwiseRoot"));
    setWindowTitle(QStringLiteral("Panelwise"));
    AppTheme::apply(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container->overrideWith(platformProvider,
                              std::make_shared<AppPlatform>(AppPlatform{&m_plugins, m_clock.get()}));
}

PanelwiseApp::~PanelwiseApp() {
    // Pages go before the container whose entries they watch.
    if (m_router && m_router->view())
        delete m_router->view();
}

QCoro::Task<void> PanelwiseApp::start() {
    QPointer<PanelwiseApp> self(this);
    initLocale();
    std::shared_ptr<BackendClient> client;
    QString failure;
    try {
        client = m_container->read(backendClientProvider);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    co_await decodeOpeningLogo(*m_clock);
    if (!self)
        co_return;
    if (!client) {
        showStartupFailure(failure);
        co_return;
    }
    mount();

    // The stored session is read once the splash is on screen: reading it may open the keyring,
    // which need not delay the first frame. Until then the gate stays loading, so the splash holds.
    QWidget* splash = m_router->currentPage();
    co_await firstPaint(splash, *m_clock);
    if (!self)
        co_return;
    try {
        co_await client->initialize();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = tr("Unknown error");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showStartupFailure(failure);
        co_return;
    }
    sessionKnown(*client);
}

void PanelwiseApp::mount() {
    m_router = m_container->read(routerProvider).get();
    QStackedWidget* view = m_router->view();
    view->setParent(this);
    layout()->addWidget(view);
    m_router->go(Routes::splash);
}

void PanelwiseApp::sessionKnown(BackendClient& client) {
    if (!client.sessionPersisted()) {
        // Said once, when the splash gives way, so it is not hidden behind it.
        auto hold = m_container->read(openingHoldProvider);
        QPointer<PanelwiseApp> self(this);
        auto announce = [self] {
            if (self)
                self->announceMemoryOnlySession();
        };
        if (hold->holding())
            connect(hold.get(), &OpeningHold::changed, this, announce, Qt::SingleShotConnection);
        else
            announce();
    }

    if (platform::AppLinks* links = m_plugins.appLinks) {
        QPointer<PanelwiseApp> self(this);
        links->setLinkHandler([self](const QString& link) {
            if (self)
                self->openLink(link);
        });
        if (auto launch = links->launchLink())
            openLink(*launch);
    }
    m_started = true;
    Q_EMIT mounted();
}

void PanelwiseApp::announceMemoryOnlySession() {
    MessageBar::show(this, kMemoryOnlyNotice);
}

QCoro::Task<void> PanelwiseApp::openLink(QString link) {
    QPointer<PanelwiseApp> self(this);
    auto client = m_container->read(backendClientProvider);
    try {
        co_await client->handleAppLink(link);
    } catch (const AuthError& error) {
        if (self)
            showError(this, error.message.isEmpty() ? tr("The link could not be used.") : error.message);
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
}

void PanelwiseApp::showStartupFailure(const QString& reason) {
    // A client that fails once the splash is up takes the splash's place.
    if (m_router && m_router->view())
        m_router->view()->hide();
    auto* page = new StartupFailurePage(reason, this);
    layout()->addWidget(page);
    const bool wasStarted = std::exchange(m_started, true);
    if (!wasStarted)
        Q_EMIT mounted();
}

#include "app.moc"
