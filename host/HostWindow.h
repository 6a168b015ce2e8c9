#pragma once

#include <QWidget>

namespace host {

// The program's one top-level window: titled "Panelwise", placed at (10, 10) with 1280 × 720
// logical pixels, holding a content area that fills it and that the module draws into.
class HostWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr QPoint kOrigin{10, 10};
    static constexpr QSize kSize{1280, 720};

    explicit HostWindow(QWidget* parent = nullptr);

    QWidget* contentArea() const { return contentArea_; }

    // Shows the window if hidden and brings it to the front, for example when a second launch
    // hands over its link.
    void bringToFront();

  private:
    QWidget* contentArea_;
};

} // namespace host
