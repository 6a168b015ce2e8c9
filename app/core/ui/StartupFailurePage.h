#pragma once

#include <QWidget>

// Shown instead of the app when start-up cannot complete, with the reason.
class StartupFailurePage final : public QWidget {
    Q_OBJECT
  public:
    explicit StartupFailurePage(const QString& reason, QWidget* parent = nullptr);
};
