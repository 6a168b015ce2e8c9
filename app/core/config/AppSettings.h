#pragma once

#include <QString>

// Settings of the build, compiled in; there is no configuration file.
namespace AppSettings {
QString backendUrl();
QString anonKey();
// Where the sign-up confirmation link returns to, e.g. panelwise://login-callback.
QString confirmLink();
QString supportEmail();
} // namespace AppSettings

// Formatting data: British English dates everywhere.
void initLocale();
