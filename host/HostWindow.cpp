#include "host/HostWindow.h"

#include <QVBoxLayout>

namespace host {

HostWindow::HostWindow(QWidget* parent) : QWidget(parent), contentArea_(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Panelwise"));
    setObjectName(QStringLiteral("hostWindow"));
    contentArea_->setObjectName(QStringLiteral("contentArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(contentArea_);
    // Qt works in logical pixels and scales for the monitor's DPI itself.
    resize(kSize);
    move(kOrigin);
}

void HostWindow::bringToFront() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace host
