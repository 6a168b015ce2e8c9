#pragma once

#include <QString>
#include <functional>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The app's small building blocks, each with its object name (for tests) and its accessible name
// (for screen readers) set once, here.
namespace Widgets {

enum class ButtonRole { Filled, Outlined, Text, Compact };

QPushButton* button(const QString& objectName, const QString& text, ButtonRole role,
                    QWidget* parent = nullptr);
// A checkable filter chip; screen readers hear it as a toggle with its label.
QPushButton* chip(const QString& objectName, const QString& text, QWidget* parent = nullptr);
// Changes a button's text and what a screen reader says for it together.
void setButtonText(QPushButton* button, const QString& text);

// A word-wrapped label in one of the style sheet's text roles ("title", "heading", "body", "small").
QLabel* label(const QString& text, const QString& role, const QString& objectName, QWidget* parent = nullptr);
// A section heading: a "title" label that screen readers announce as a heading.
QLabel* heading(const QString& text, const QString& objectName, QWidget* parent = nullptr);
// A failed load in a screen's own words, with a "Try again" button (object name "retryButton")
// that calls `retry`. The label carries `objectName`.
QWidget* loadFailure(const QString& text, const QString& objectName, std::function<void()> retry,
                     QWidget* parent = nullptr);
// Takes every widget (and nested layout) a previous state put in `layout` out of the page at once,
// deleting it once the event that got here has finished (it may come from one of them).
void clearLayout(QLayout* layout);
// Tells assistive technology that `widget` now says something new (a live region's update).
void announce(QWidget* widget);
// Changes a label's text and its accessible name together.
void setLabelText(QLabel* label, const QString& text);

} // namespace Widgets
