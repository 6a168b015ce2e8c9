#pragma once

#include <QList>
#include <QString>
#include <optional>

class QBoxLayout;
class QLabel;
class QWidget;
class Router;

// The frame of the narrow form pages: an app bar only when titled, then a scrolling body whose
// column is centred and at most 440 wide, the children stretched to that width.
namespace FormPage {

constexpr int kMaxWidth = 440;

// Lays `children` out on `page`. The router (when given) decides between back and home buttons.
// Returns the app bar's title label (null when untitled), for pages whose title changes.
QLabel* build(QWidget* page, const QList<QWidget*>& children,
              const std::optional<QString>& title = std::nullopt, Router* router = nullptr,
              int maxWidth = kMaxWidth);

// An app bar: leading button (from backOrHome), the title, the accent line underneath. `titleLabel`
// (when given) receives the title's label.
QWidget* appBar(const QString& title, Router* router, QWidget* parent = nullptr,
                QLabel** titleLabel = nullptr);

// A row at the trailing end of the app bar that `titleLabel` (from build) heads, for the page's own
// actions (a report button, say); the page fills and clears it as its state changes.
QBoxLayout* actionRow(QLabel* titleLabel);

// Puts `leading` (a close button, say) at the start of the app bar that `titleLabel` heads, for
// pages built without a router whose leading action is their own.
void setLeading(QLabel* titleLabel, QWidget* leading);

// For an app bar's leading place: a back button when the router can go back, otherwise a home
// button (tooltip "Home") that goes to the dashboard.
QWidget* backOrHome(Router& router, QWidget* parent = nullptr);

} // namespace FormPage
