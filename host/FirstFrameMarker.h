#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <ctime>
#include <unistd.h>
#endif

namespace host {

// For the start-up benchmark: when PANELWISE_FIRST_FRAME_MARKER is set, prints one line to standard
// output after the first frame that painted each page (a widget whose object name ends in "Page"):
//   first-frame <ms> <page>   for the first page of the run
//   page-frame <ms> <page>    for each later page, once
// The line is printed from the event loop's next turn, after the frame that painted the page has
// been flushed. <ms> counts from the launch: the variable may hold the launcher's monotonic clock
// in nanoseconds, read just before it started the process; any other value counts from the
// kernel's record of the process start, in steps of its clock tick.
// Header-only so that the benchmark's bare window measures itself with the very same code. When
// the variable is unset nothing is installed.
class FirstFrameMarker final : public QObject {
  public:
    static constexpr const char* kVariable = "PANELWISE_FIRST_FRAME_MARKER";

    static void installIfAsked() {
        if (!qEnvironmentVariableIsSet(kVariable))
            return;
        auto* marker = new FirstFrameMarker(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(marker);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QString name = watched->objectName();
        if (!name.endsWith(QLatin1String("Page")) || painted_.contains(name) || queued_.contains(name))
            return false;
        queued_.insert(name);
        // The page paints before its children and the frame is flushed after all of them.
        QTimer::singleShot(0, this, [this, name] { report(name); });
        return false;
    }

  private:
    explicit FirstFrameMarker(QObject* parent) : QObject(parent), launchedNs_(launchNs()) {}

    void report(const QString& name) {
        queued_.remove(name);
        const double ms = double(steadyNs() - launchedNs_) / 1e6;
        std::printf("%s %.1f %s\n", painted_.isEmpty() ? "first-frame" : "page-frame", ms,
                    name.toUtf8().constData());
        std::fflush(stdout);
        painted_.insert(name);
    }

    static long long steadyNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static long long launchNs() {
        bool given = false;
        const long long launcher = qEnvironmentVariable(kVariable).toLongLong(&given);
        if (given && launcher > 1)
            return launcher;
#ifdef Q_OS_LINUX
        // Field 22 of /proc/self/stat: clock ticks from boot to the start of this process.
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return steadyNs();
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        timespec boot{};
        if (fields.size() < 20 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
            return steadyNs();
        const long long startedNs = fields[19].toLongLong() * 1'000'000'000LL / sysconf(_SC_CLK_TCK);
        const long long sinceBootNs = boot.tv_sec * 1'000'000'000LL + boot.tv_nsec;
        return steadyNs() - (sinceBootNs - startedNs);
#else
        return steadyNs();
#endif
    }

    long long launchedNs_;
    QSet<QString> painted_;
    QSet<QString> queued_;
};

} // namespace host
