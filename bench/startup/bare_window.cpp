// The floor of the start-up benchmark: the smallest Qt Widgets program that shows a window with one
// label, built with the same toolkit and marked with the same first-frame marker as Panelwise.
#include "host/FirstFrameMarker.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    host::FirstFrameMarker::installIfAsked();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Panelwise"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Panelwise"));
    label->setObjectName(QStringLiteral("barePage"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    return QApplication::exec();
}
