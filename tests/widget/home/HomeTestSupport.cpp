/*
 * Helpers shared by the home and jobs widget tests that put an app harness into a known state
 * against a real server. verifyEverySession swaps the session gate for one whose second-factor
 * check always passes. startAsNewCandidate builds on it: it aligns the server clock, installs that
 * gate, starts the app, signs up a fresh account and waits for the dashboard. Other helpers sign
 * up, walk the emailed one-time code flow and click through the account menu.
 */
#include "tests/widget/home/HomeTestSupport.h"

#include "backend/BackendClient.h"
#include "core/router/SessionGate.h"
#include "core/security/DeviceIdentity.h"
#include "core/ui/Router.h"
#include "data/providers/CoreProviders.h"
#include "features/account/AccountMenu.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <atomic>

namespace test {

namespace {
// Ignores its request and reports the second factor as passed, so every status check the gate
// makes succeeds.
QCoro::Task<QJsonValue> verified(QJsonObject) {
    co_return QJsonValue(QJsonObject{{QStringLiteral("second_factor_ok"), true}});
}
} // namespace

void verifyEverySession(AppHarness& h, bool requireSession) {
    // The factory runs when the container builds the gate and wires the new gate to the same
    // backend client the rest of the app reads from the container.
    h.app->container().overrideWith(
        sessionGateProvider,
        std::function<std::shared_ptr<SessionGate>(Container&)>([requireSession](Container& c) {
            BackendClient* client = c.read(backendClientProvider).get();
            GateBackend backend;
            backend.hasSession = [client, requireSession] {
                // Without requireSession this is always true, so the gate treats the user as
                // signed in even before any sign-up.
                return !requireSession || client->currentSession().has_value();
            };
            backend.sessionStatus = &verified;
            auto gate = std::make_shared<SessionGate>(backend, *c.read(deviceIdentityProvider));
            SessionGate* g = gate.get();
            // The gate is the connection's context object, so the connection ends when the gate is
            // destroyed.
            QObject::connect(client, &BackendClient::authStateChanged, g, [g] { g->refresh(); });
            // One refresh at creation makes the gate reflect the client's state before any sign-in
            // change arrives.
            g->refresh();
            return gate;
        }));
}

bool startAtDashboard(AppHarness& h) {
    if (!h.start())
        return false;
    h.passOpeningHold();
    return h.waitForPath(QStringLiteral("/dashboard"));
}

bool signUp(AppHarness& h, const QString& email, const QString& password) {
    try {
        const auto session = test::await(h.client()->signUp(email, password));
        // Both the returned session and the client's current session must be present; any
        // exception from the request counts as failure.
        return session.has_value() && h.client()->currentSession().has_value();
    } catch (...) {
        return false;
    }
}

QString startAsNewCandidate(AppHarness& h, const ServerProcess& server, const QString& prefix) {
    static std::atomic<int> counter{0};
    const QString email = QStringLiteral("%1.%2.%3@example.org")
                              .arg(prefix)
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(++counter);
    // Each failing step returns an empty string, which callers check with isEmpty; clock alignment
    // and the gate override both come before start.
    if (!alignServerClock(h, server))
        return {};
    verifyEverySession(h, true);
    if (!h.start())
        return {};
    h.passOpeningHold();
    if (!signUp(h, email, QStringLiteral("correct-horse-1")) || !h.waitForPath(QStringLiteral("/dashboard")))
        return {};
    return email;
}

bool passSecondStep(AppHarness& h, const ServerProcess& server, const QString& email) {
    auto client = h.client();
    test::await(client->invokeFunction(QStringLiteral("otp-send"),
                                       QJsonObject{{QStringLiteral("purpose"), QStringLiteral("sign_in")},
                                                   {QStringLiteral("channel"), QStringLiteral("email")}}));
    const auto mail = server.lastMail(email, QStringLiteral("sign-in code"));
    if (!mail)
        return false;
    // Takes the first standalone run of exactly six digits in the mail body; a seven-digit run
    // does not match.
    static const QRegularExpression digits(QStringLiteral("\\b(\\d{6})\\b"));
    const QString code = digits.match(mail->value(QStringLiteral("body")).toString()).captured(1);
    test::await(client->invokeFunction(
        QStringLiteral("otp-verify"),
        QJsonObject{{QStringLiteral("purpose"), QStringLiteral("sign_in")}, {QStringLiteral("code"), code}}));
    // Only a missing mail gives false.
    return true;
}

void click(QWidget* widget) {
    // A null widget is ignored; the click lands at the widget's centre.
    if (widget)
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void chooseAccountEntry(AppHarness& h, const QString& value) {
    auto* button = h.find<AccountMenu>(QStringLiteral("accountMenuButton"));
    if (!button)
        return;
    click(button);
    QMenu* menu = button->menu();
    // The entry is looked up by the QAction's object name; the click only happens once the menu is
    // showing and the entry exists, and lands at the centre of that action's rectangle in the
    // menu.
    QAction* action = menu->findChild<QAction*>(value);
    if (!menu->isVisible() || !action)
        return;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace test
