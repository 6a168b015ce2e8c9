#pragma once

#include "app.h"
#include "core/async/Clock.h"
#include "tests/support/FakePlatform.h"

#include <QUrl>
#include <QWidget>
#include <memory>

class BackendClient;
class Router;

namespace test {

class ServerProcess;

// The whole module in a 1280 x 720 window with fake platform plug-ins and virtual time, talking to
// `backend` (a real local server) or to an address where nothing listens.
class AppHarness {
  public:
    explicit AppHarness(QUrl backend = QUrl(QStringLiteral("http://127.0.0.1:9")));
    ~AppHarness();

    FakePlatform platform;
    ManualClock* clock = nullptr; // owned by the app
    QWidget window;
    PanelwiseApp* app = nullptr;

    // Runs start-up until the router is mounted. False when it never was.
    bool start();
    // Lets the 1.5 s opening hold pass.
    void passOpeningHold();
    Router& router() const;
    std::shared_ptr<BackendClient> client() const;
    QString location() const;
    QWidget* page() const;
    // Waits (real time, for replies of a real server) until the router shows `path`.
    bool waitForPath(const QString& path, int timeoutMs = 10000) const;

    // The text of the message bar shown over the app, empty when none was shown.
    QString message() const;

    // Saves a picture of the window as <name>.png in the folder named by PANELWISE_SHOTS, when it is
    // set: the README's pictures come from the tests that reach those states with real data.
    void shoot(const QString& name) const;

    template <typename T> T* find(const QString& objectName) const {
        return window.findChild<T*>(objectName);
    }
};

// Moves a real server's test clock up to the harness's virtual clock when that has run ahead, so
// session expiries and code lifetimes mean the same on both sides. False when the server refused.
bool alignServerClock(const AppHarness& h, const ServerProcess& server);

} // namespace test
