#pragma once

#include <QIcon>

// Line icons of the report screens that the shared set has no match for.
namespace ReportIcons {
QIcon questionAndAnswer(); // two overlapping speech bubbles
} // namespace ReportIcons
