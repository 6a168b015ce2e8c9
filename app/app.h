#pragma once

#include "core/async/Clock.h"
#include "core/container/Container.h"

#include <QCoroTask>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class BackendClient;
class Clock;
class Router;
class StallMonitor;
namespace platform {
struct PluginRegistry;
}

// The router with every screen of the app registered.
extern const Provider<Router> routerProvider;

// Decodes the full logo into the image cache for the splash, waiting at most one second; a
// failed or slow decode never stops start-up.
QCoro::Task<void> decodeOpeningLogo(Clock& clock, std::function<QImage()> decode = {});

// Completes once a frame showing `page` has been painted, or after one second on `clock`.
QCoro::Task<void> firstPaint(QWidget* page, Clock& clock);

// The root of the module's widgets: runs start-up, then shows whatever the router chooses.
class PanelwiseApp final : public QWidget {
    Q_OBJECT
  public:
    PanelwiseApp(const platform::PluginRegistry& plugins, QStringList arguments, QWidget* parent = nullptr,
                 std::unique_ptr<Clock> clock = nullptr);
    ~PanelwiseApp() override;

    // Start-up: locale and the logo, then the router on the splash; once that is painted, the
    // backend client restores the stored session and the gate decides the first page.
    QCoro::Task<void> start();
    Container& container() { return *m_container; }
    Router* router() const { return m_router; }
    // True once start-up has finished: the router is mounted and the stored session read, or the
    // reason start-up failed is shown.
    bool started() const { return m_started; }

  Q_SIGNALS:
    void mounted();

  private:
    void mount();
    void sessionKnown(BackendClient& client);
    void showStartupFailure(const QString& reason);
    void announceMemoryOnlySession();
    QCoro::Task<void> openLink(QString link);

    const platform::PluginRegistry& m_plugins;
    QStringList m_arguments;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Container> m_container;
    // Logs event-loop stalls when PANELWISE_STALL_MS asks for it; none otherwise.
    std::unique_ptr<StallMonitor> m_stallMonitor;
    Router* m_router = nullptr;
    bool m_started = false;
};
