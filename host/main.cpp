// The Panelwise program: opens the one window, starts the application module inside it with
// the platform plug-ins and the command-line arguments, and runs until the window is closed.

#include "host/FirstFrameMarker.h"
#include "host/HostPlugins.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/WindowsHost.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int failWith(const QString& reason) {
    // One line, whatever the loader's own message held.
    QString line = reason;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Large blocks (decoded images, page snapshots) always come from their own mappings, so
    // that freeing one gives the memory back. Left to itself the allocator raises this limit
    // after the first such block is freed and keeps every later one in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    const host::WindowsSession windowsSession;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Panelwise"));
    QApplication::setApplicationVersion(QStringLiteral(PANELWISE_VERSION));
    host::FirstFrameMarker::installIfAsked();

    QStringList userArguments = QCoreApplication::arguments();
    if (!userArguments.isEmpty())
        userArguments.removeFirst();

    // The plug-ins outlive the window, so nothing the module built can reach a freed plug-in.
    host::HostPlugins plugins(host::SingleInstanceAppLinks::defaultServerName(), userArguments);
    if (plugins.appLinks().claim() == host::SingleInstanceAppLinks::Role::Forwarded)
        return 0; // The running instance shows the link.

    host::ModuleLoader module(host::ModuleLoader::defaultModulePath());
    host::HostWindow window;
    host::followTitleBarTheme(&window);
    plugins.appLinks().setActivationHandler([&window] { window.bringToFront(); });

    if (const std::optional<QString> failure = module.start(
            plugins.registry(), window.contentArea(), host::moduleArguments(QCoreApplication::arguments())))
        return failWith(*failure);

    // Shown once the module has put up its first page, so the user never sees an empty frame.
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    return QApplication::exec();
}
