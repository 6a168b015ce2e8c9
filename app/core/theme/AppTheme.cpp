/*
 * Gives the application its look. A palette covers the base colour roles, and one style sheet
 * holds rules that select widgets by object name and by a dynamic "role" property. apply installs
 * both on a root widget, and its children inherit them. The button helpers tag push buttons with a
 * role and size them, so their look comes from the matching rule of the sheet that apply
 * installed.
 */
#include "core/theme/AppTheme.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace AppTheme {

QPalette palette() {
    // Starts from a default-constructed palette, so any role not set here keeps its default value;
    // where a style sheet rule styles a widget, Qt draws that widget from the rule rather than
    // from these colours.
    QPalette p;
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Colour::onSurface);
    p.setColor(QPalette::Base, Colour::inputFill);
    p.setColor(QPalette::AlternateBase, Colour::surfaceLow);
    p.setColor(QPalette::Text, Colour::onSurface);
    p.setColor(QPalette::PlaceholderText, Colour::onSurfaceVariant);
    p.setColor(QPalette::Button, Colour::primary);
    p.setColor(QPalette::ButtonText, Colour::onPrimary);
    p.setColor(QPalette::Highlight, Colour::primary);
    p.setColor(QPalette::HighlightedText, Colour::onPrimary);
    p.setColor(QPalette::Link, Colour::primary);
    p.setColor(QPalette::ToolTipBase, Colour::onPrimaryContainer);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Mid, Colour::outlineVariant);
    return p;
}

QString styleSheet() {
    // Focused text fields trade one pixel of padding for one pixel of border, 1 + 12 = 2 + 11 =
    // 13, so their text does not move on focus. The last rule makes the viewport and content
    // widget of every scroll area transparent, so the page background shows through.
    return QStringLiteral(R"(
QWidget#panelwiseRoot, QWidget[page="true"] { background: #FFFFFF; color: #0E1A3A; }
QLabel { color: #0E1A3A; }
QLabel[role="heading"] { color: #041A4E; font-size: 22px; font-weight: 700; }
QLabel[role="title"] { color: #041A4E; font-size: 18px; font-weight: 600; }
QLabel[role="body-large"] { font-size: 16px; }
QLabel[role="small"] { color: #4A5672; font-size: 12px; }
QLabel[role="error"] { color: #B3261E; }
QWidget#appBar { background: #FFFFFF; border-bottom: 2px solid #12B4E7; }
QLabel#appBarTitle { color: #041A4E; font-size: 22px; font-weight: 700; }
QPushButton { border-radius: 12px; min-height: 52px; padding: 0 20px; font-size: 15px; font-weight: 600; }
QPushButton[role="filled"] { background: #0366C6; color: #FFFFFF; border: none; }
QPushButton[role="filled"]:hover { background: #0A5BAF; }
QPushButton[role="filled"]:disabled { background: #E3EDF9; color: #8193B2; }
QPushButton[role="outlined"] { background: transparent; color: #0366C6; border: 1.2px solid #0366C6; }
QPushButton[role="outlined"]:disabled { color: #8193B2; border-color: #D6E3F3; }
QPushButton[role="text"] { background: transparent; color: #0366C6; border: none; min-height: 36px; }
QPushButton[role="compact"] { background: #0366C6; color: #FFFFFF; border: none; min-height: 44px; min-width: 0; }
QPushButton[role="chip"] { background: #FFFFFF; color: #0E1A3A; border: 1px solid #8193B2; border-radius: 16px; min-height: 32px; padding: 0 14px; font-weight: 500; }
QPushButton[role="chip"]:checked { background: #D9E8FA; color: #041A4E; border-color: #0366C6; }
QPushButton[role="chip"]:focus { border: 2px solid #0366C6; }
QLabel[role="badge"] { background: #EAF2FB; color: #041A4E; border-radius: 16px; font-weight: 700; }
QLabel[role="badge"][core="true"] { background: #D9E8FA; }
QPushButton:focus { outline: 2px solid #12B4E7; }
QToolButton { border: none; border-radius: 20px; padding: 8px; color: #041A4E; }
QToolButton:hover { background: #EAF2FB; }
QLineEdit, QPlainTextEdit, QTextEdit { background: #F3F8FD; border: 1px solid #D6E3F3; border-radius: 12px;
    padding: 12px; font-size: 15px; color: #0E1A3A; selection-background-color: #0366C6; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid #0366C6; padding: 11px; }
QFrame[role="card"] { background: #FFFFFF; border: 1px solid #D6E3F3; border-radius: 16px; }
QFrame[role="divider"] { background: #D6E3F3; max-height: 1px; min-height: 1px; border: none; }
QProgressBar { background: #D6E3F3; border: none; border-radius: 2px; }
QProgressBar::chunk { background: #0366C6; border-radius: 2px; }
QWidget#messageBar { background: #041A4E; border-radius: 8px; }
QWidget#messageBar QLabel { color: #FFFFFF; font-size: 14px; }
QWidget#messageBar QPushButton { color: #12B4E7; background: transparent; border: none; min-height: 32px; }
QScrollArea { border: none; background: transparent; }
QMenu { background: #FFFFFF; border: 1px solid #D6E3F3; padding: 6px 0; }
QMenu::item { padding: 10px 28px 10px 20px; color: #0E1A3A; background: transparent; }
QMenu::item:selected { background: #EAF2FB; color: #041A4E; }
QMenu::item:disabled { color: #8193B2; }
QMenu::separator { height: 1px; background: #D6E3F3; margin: 6px 12px; }
QScrollArea > QWidget > QWidget { background: transparent; }
)");
}

void apply(QWidget* root) {
    root->setPalette(palette());
    // Makes the root paint its palette Window colour behind its children.
    root->setAutoFillBackground(true);
    root->setStyleSheet(styleSheet());
}

namespace {
// Qt evaluates property selectors such as [role="filled"] when a widget is polished, not when the
// property changes. The style is therefore removed and reapplied so that a new role takes effect
// on a button that is already shown.
void setRole(QPushButton* button, const char* role) {
    button->setProperty("role", QString::fromLatin1(role));
    button->style()->unpolish(button);
    button->style()->polish(button);
}
} // namespace

void makeFilled(QPushButton* button) {
    setRole(button, "filled");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Repeats the sheet's 52px minimum for push buttons; with Expanding width and Fixed height the
    // button fills its row and keeps that height.
    button->setMinimumHeight(52);
}

void makeOutlined(QPushButton* button) {
    setRole(button, "outlined");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(52);
}

void makeText(QPushButton* button) {
    // Only the role changes: the size policy and minimum height stay as they were, and the sheet's
    // text rule lowers the minimum height to 36px.
    setRole(button, "text");
}

void compactButton(QPushButton* button) {
    setRole(button, "compact");
    // Maximum width keeps the button no wider than its size hint; a zero minimum width matches
    // min-width: 0 in the compact rule, and 44 matches its min-height.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    button->setMinimumSize(0, 44);
}

bool reducedMotion() {
    // Reports reduced motion whenever Qt's general UI effects are disabled.
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

} // namespace AppTheme
