#pragma once

#include <QIcon>

// The USP screen's own line icons, drawn like the theme's.
namespace UspIcons {
QIcon plus();    // a plus sign
QIcon sparkle(); // a four-pointed star with a small one beside it
} // namespace UspIcons
