#pragma once

#include <QIcon>

// The job pages' own line icons, drawn like the theme's.
namespace JobIcons {
QIcon plus();  // a plus sign, for the filled add button
QIcon trash(); // a waste bin
} // namespace JobIcons
