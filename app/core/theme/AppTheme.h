#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;
class QPushButton;

// The one (light) theme: its palette, and a style sheet that gives Qt's widgets the app's look.
namespace AppTheme {

namespace Colour {
inline const QColor primary{0x03, 0x66, 0xC6};
inline const QColor onPrimary{Qt::white};
inline const QColor primaryContainer{0xD9, 0xE8, 0xFA};
inline const QColor onPrimaryContainer{0x04, 0x1A, 0x4E}; // also headings, secondary
inline const QColor secondaryContainer{0xE3, 0xEE, 0xFB};
inline const QColor tertiary{0x0C, 0x7D, 0xA0};
inline const QColor onSurface{0x0E, 0x1A, 0x3A};
inline const QColor onSurfaceVariant{0x4A, 0x56, 0x72};
inline const QColor surfaceLow{0xF7, 0xFA, 0xFE};
inline const QColor surfaceContainer{0xF1, 0xF6, 0xFC};
inline const QColor surfaceHigh{0xEA, 0xF2, 0xFB};
inline const QColor surfaceHighest{0xE3, 0xED, 0xF9};
inline const QColor outline{0x81, 0x93, 0xB2};
inline const QColor outlineVariant{0xD6, 0xE3, 0xF3};
inline const QColor inputFill{0xF3, 0xF8, 0xFD};
inline const QColor error{0xB3, 0x26, 0x1E};
inline const QColor accent{0x12, 0xB4, 0xE7};
inline const QColor splashTrack{0xDD, 0xF3, 0xFB};
} // namespace Colour

QPalette palette();
QString styleSheet();
// Applies palette, font and style sheet to the root of the module's widgets.
void apply(QWidget* root);

// Button roles the style sheet knows (set as the "role" property).
void makeFilled(QPushButton* button);
void makeOutlined(QPushButton* button);
void makeText(QPushButton* button);
// A filled button that keeps its natural width (for dialogs): minimum 0 wide, 44 high.
void compactButton(QPushButton* button);

// Whether the platform asks for reduced motion (desktop effects switched off).
bool reducedMotion();

} // namespace AppTheme
