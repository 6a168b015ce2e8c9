#pragma once

#include "core/router/Location.h"

#include <QWidget>

class Router;

// Shown for a location that names no page of the app.
class NotFoundPage final : public QWidget {
    Q_OBJECT
  public:
    NotFoundPage(Router& router, const Location& location, QWidget* parent = nullptr);
};
