#pragma once

#include "backend/BackendSettings.h"

#include <QString>

// Settings of the build, compiled in; there is no configuration file.
namespace AppSettings {
BackendSettings backend();
QString supportEmail();
} // namespace AppSettings

// Formatting data: British English dates everywhere.
void initLocale();
