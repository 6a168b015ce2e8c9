#pragma once

#include "tests/support/AppHarness.h"

#include <QString>

class QAction;
class QAbstractButton;

namespace test {

class ServerProcess;

// Replaces the gate's server check with one that always says the second step was passed, so a
// test reaches the dashboard without walking the emailed code (another suite covers that).
// With `requireSession`, the gate is still signed out until the backend client holds a session
// and follows its sign-in changes, so sign-out and deletion move the user on for real.
void verifyEverySession(AppHarness& h, bool requireSession);

// Starts the app, lets the opening hold pass and waits for the dashboard.
bool startAtDashboard(AppHarness& h);

// Creates an account on the real server (which must run with --confirm-email off) and signs
// the harness's client in with it.
bool signUp(AppHarness& h, const QString& email, const QString& password);

// Starts the app against `server`, creates a fresh account whose email begins with `prefix` and
// waits for the dashboard. The account's email, or empty when a step failed.
QString startAsNewCandidate(AppHarness& h, const ServerProcess& server, const QString& prefix);

// Passes the emailed second step on the real server for `email` (signed in on the harness's client),
// as the server asks before a candidate may practise. False when no code arrived.
bool passSecondStep(AppHarness& h, const ServerProcess& server, const QString& email);

// Opens the account menu with a click and picks the entry whose value is `value`.
void chooseAccountEntry(AppHarness& h, const QString& value);

void click(QWidget* widget);

} // namespace test
