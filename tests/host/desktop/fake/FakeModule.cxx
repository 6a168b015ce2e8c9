// A stand-in for the application module. It records its start, puts a page into the content
// area and, depending on its arguments, refuses to start ("--refuse"), reports the shown
// window and closes it ("--close-after-show"), or waits for a forwarded link, reports it and
// closes the window ("--wait-for-link"). Reports go to standard output, one per line.
#include "platform/ModuleEntry.h"
#include "platform/PluginRegistry.h"
#include "tests/host/desktop/fake/FakeModuleRecord.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

namespace {

FakeModuleRecord record;

void report(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool given(int argc, const char* const* argv, const char* option) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const FakeModuleRecord* fake_module_record() {
    return &record;
}

extern "C" __attribute__((visibility("default"))) int
panelwise_module_start(const platform::PluginRegistry* plugins, QWidget* contentArea, int argc,
                       const char* const* argv) {
    ++record.starts;
    record.arguments.assign(argv, argv + argc);
    record.pluginOrder = plugins ? plugins->order : QStringList();
    record.pluginsComplete = plugins && plugins->complete();
    record.contentArea = contentArea;
    if (given(argc, argv, "--refuse") || argv[argc] != nullptr)
        return 1;

    auto* layout = new QVBoxLayout(contentArea);
    layout->addWidget(new QLabel(QStringLiteral("first page"), contentArea));

    QPointer<QWidget> window = contentArea->window();
    if (given(argc, argv, "--close-after-show")) {
        report(QStringLiteral("arguments %1").arg(argc));
        for (int i = 0; i < argc; ++i)
            report(QStringLiteral("argument ") + QString::fromUtf8(argv[i]));
        report(QStringLiteral("plugins ") + plugins->order.join(QLatin1Char(',')));
        report(QStringLiteral("launch link ") +
               plugins->appLinks->launchLink().value_or(QStringLiteral("none")));
        // Runs after the host's own zero-time step that shows the window.
        QTimer::singleShot(0, contentArea, [window] {
            QTimer::singleShot(0, window, [window] {
                report(QStringLiteral("shown %1 %2 %3x%4")
                           .arg(window->isVisible() ? QStringLiteral("yes") : QStringLiteral("no"),
                                window->windowTitle())
                           .arg(window->width())
                           .arg(window->height()));
                window->close();
            });
        });
    }
    if (given(argc, argv, "--wait-for-link")) {
        plugins->appLinks->setLinkHandler([window](const QString& link) {
            report(QStringLiteral("link ") + link);
            if (window)
                window->close();
        });
        QTimer::singleShot(0, contentArea, [] { report(QStringLiteral("ready")); });
    }
    return 0;
}
