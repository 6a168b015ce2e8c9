#pragma once

#include <QWidget>

class Router;

// The first page a signed-out user sees: what Panelwise is, and the way in.
class WelcomePage final : public QWidget {
    Q_OBJECT
  public:
    explicit WelcomePage(Router& router, QWidget* parent = nullptr);
};
