#include "tests/support/AppHarness.h"

#include "BuildSettings.h"
#include "backend/BackendClient.h"
#include "core/router/Location.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/providers/CoreProviders.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QPixmap>

namespace test {

AppHarness::AppHarness(QUrl backend) {
    window.resize(1280, 720);
    // Virtual time starts at the real time, so that expiry times from a real server make sense.
    auto ownedClock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
    clock = ownedClock.get();
    app = new PanelwiseApp(platform.registry, {}, &window, std::move(ownedClock));
    app->resize(window.size());
    BackendSettings settings;
    settings.baseUrl = backend;
    settings.anonKey = QString::fromUtf8(PANELWISE_ANON_KEY);
    settings.confirmLink = QString::fromUtf8(PANELWISE_CONFIRM_LINK);
    app->container().overrideWith(backendClientProvider,
                                  std::make_shared<BackendClient>(settings, &platform.store, *clock));
}

AppHarness::~AppHarness() {
    delete app;
}

QString AppHarness::message() const {
    MessageBar* bar = MessageBar::of(app);
    return bar ? bar->text() : QString();
}

bool AppHarness::start() {
    window.show();
    app->start();
    return waitUntil([this] { return app->started(); }, 15000);
}

void AppHarness::passOpeningHold() {
    clock->advance(std::chrono::milliseconds(1500));
}

Router& AppHarness::router() const {
    return *app->router();
}

std::shared_ptr<BackendClient> AppHarness::client() const {
    return app->container().read(backendClientProvider);
}

QString AppHarness::location() const {
    return app->router() ? router().current().toString() : QString();
}

QWidget* AppHarness::page() const {
    return app->router() ? router().currentPage() : nullptr;
}

bool AppHarness::waitForPath(const QString& path, int timeoutMs) const {
    return waitUntil([&] { return app->router() && router().current().path == path; }, timeoutMs);
}

bool alignServerClock(const AppHarness& h, const ServerProcess& server) {
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(h.clock->now());
    return ahead <= 0 || server.advanceClock(static_cast<int>(ahead));
}

} // namespace test

void test::AppHarness::shoot(const QString& name) const {
    const QString folder = qEnvironmentVariable("PANELWISE_SHOTS");
    if (folder.isEmpty())
        return;
    // Let pending layouts and paints land first.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const_cast<QWidget&>(window).grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
