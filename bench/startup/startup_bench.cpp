// Start-up of Panelwise beside its floor, a bare Qt Widgets window with one label built with the
// same toolkit. Both are launched the same way, one after the other, several times each: same
// platform plug-in, same flags, each run on a fresh empty home, configuration and data folder and
// without a session bus, so no session and no keyring exist and Panelwise opens on its welcome page.
// Each program marks its frames itself (PANELWISE_FIRST_FRAME_MARKER): the time from launch to the
// first frame that painted a page, and for Panelwise to the first frame of the welcome page, which
// follows the splash's fixed opening hold. Resident memory (VmRSS) is read as each mark arrives.
// Prints medians with the range, the floor and the ratio.
//
//   build/bench/startup/startup_bench [runs] [--xvfb]
// With --xvfb both run on the xcb plug-in against one Xvfb server started for the bench; otherwise
// both run on the offscreen plug-in. Nothing here needs panelwise-server: the welcome page asks
// nothing of the backend.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Run {
    double firstFrameMs = 0;
    QString firstPage;
    double firstFrameRssMb = 0;
    std::optional<double> welcomeMs;
    std::optional<double> welcomeRssMb;
};

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double rssMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Platform {
    QString name = QStringLiteral("offscreen");
    QString display;
};

// One launch on a fresh home. `until` is the page whose first frame ends the run (the first page
// when empty).
std::optional<Run> launch(const QString& program, const Platform& platform, const QString& until) {
    QTemporaryDir home;
    if (!home.isValid())
        return std::nullopt;
    const QDir dir(home.path());
    for (const char* sub : {"config", "data", "cache", "state", "runtime"})
        dir.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // A bus address that leads nowhere: no keyring, and no bus started on the display's behalf.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("runtime/no-bus")));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    env.remove(QStringLiteral("PANELWISE_STALL_MS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform.name);
    if (!platform.display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), platform.display);
    else
        env.remove(QStringLiteral("DISPLAY"));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    env.insert(QStringLiteral("PANELWISE_FIRST_FRAME_MARKER"), QString::number(steadyNs()));
    process.setProcessEnvironment(env);
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;

    Run run;
    bool haveFirst = false;
    QByteArray output; // shown only when the run fails
    const long long deadline = steadyNs() + 30'000'000'000LL;
    while (steadyNs() < deadline) {
        if (!process.canReadLine() && !process.waitForReadyRead(1000)) {
            if (process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            output += line;
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() != 3 || (words[0] != "first-frame" && words[0] != "page-frame"))
                continue;
            const double rss = rssMb(process.processId());
            const double ms = words[1].toDouble();
            const QString page = QString::fromUtf8(words[2]);
            if (words[0] == "first-frame") {
                run.firstFrameMs = ms;
                run.firstPage = page;
                run.firstFrameRssMb = rss;
                haveFirst = true;
            }
            if (page == until) {
                run.welcomeMs = ms;
                run.welcomeRssMb = rss;
            }
            if (haveFirst && (until.isEmpty() || run.welcomeMs)) {
                process.kill();
                process.waitForFinished(10000);
                return run;
            }
        }
    }
    process.kill();
    process.waitForFinished(10000);
    output += process.readAll();
    std::fprintf(stderr, "startup_bench: %s showed no %s in time\n%s", qPrintable(program),
                 until.isEmpty() ? "first frame" : qPrintable(until), output.constData());
    return std::nullopt;
}

struct Figure {
    double median = 0, low = 0, high = 0;
};

Figure figure(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

QString describe(const Figure& f, const char* unit) {
    return QStringLiteral("%1 %2 (%3-%4)")
        .arg(f.median, 0, 'f', 1)
        .arg(QString::fromLatin1(unit))
        .arg(f.low, 0, 'f', 1)
        .arg(f.high, 0, 'f', 1);
}

void row(const char* what, const QString& floor, const QString& app, double ratio, const char* goal) {
    std::printf("%-44s %-24s %-24s x%.2f   (goal %s)\n", what, qPrintable(floor), qPrintable(app), ratio,
                goal);
}

// One Xvfb server for the whole bench, so that neither program pays for starting it.
class Xvfb {
  public:
    std::optional<QString> start() {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return std::nullopt;
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(10000))
            number += m_process.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty())
            return std::nullopt;
        return QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Xvfb() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }

  private:
    QProcess m_process;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 9;
    bool xvfb = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--xvfb")
            xvfb = true;
        else if (arg.toInt() > 0)
            runs = arg.toInt();
    }

    Platform platform;
    Xvfb server;
    if (xvfb) {
        const std::optional<QString> display = server.start();
        if (!display) {
            std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
            return 1;
        }
        platform.name = QStringLiteral("xcb");
        platform.display = *display;
    }

    const QString bare = QStringLiteral(BARE_WINDOW_PROGRAM);
    const QString panelwise = QStringLiteral(PANELWISE_PROGRAM);
    const QString welcome = QStringLiteral("welcomePage");
    const QString loadBefore = loadAverage();

    // One launch of each first, so that both start with the same files in the page cache.
    if (!launch(bare, platform, {}) || !launch(panelwise, platform, welcome))
        return 1;

    std::vector<Run> bareRuns, appRuns;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so a change of load weighs on both alike.
        for (int turn = 0; turn < 2; ++turn) {
            const bool bareNow = (turn == 0) == (i % 2 == 0);
            std::optional<Run> run =
                bareNow ? launch(bare, platform, {}) : launch(panelwise, platform, welcome);
            if (!run)
                return 1;
            (bareNow ? bareRuns : appRuns).push_back(*run);
        }
    }

    auto pick = [](const std::vector<Run>& runs, auto value) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(value(run));
        return figure(values);
    };
    const Figure bareFrame = pick(bareRuns, [](const Run& r) { return r.firstFrameMs; });
    const Figure bareRss = pick(bareRuns, [](const Run& r) { return r.firstFrameRssMb; });
    const Figure appFrame = pick(appRuns, [](const Run& r) { return r.firstFrameMs; });
    const Figure appFrameRss = pick(appRuns, [](const Run& r) { return r.firstFrameRssMb; });
    const Figure appWelcome = pick(appRuns, [](const Run& r) { return *r.welcomeMs; });
    const Figure appWelcomeRss = pick(appRuns, [](const Run& r) { return *r.welcomeRssMb; });

    std::printf("App start-up: Panelwise beside a bare Qt Widgets window with one label\n");
    std::printf("platform %s, %d runs each, medians (min-max), load average %s before, %s after\n",
                qPrintable(platform.name), runs, qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("Panelwise's first page: %s; the welcome page follows its fixed opening hold\n\n",
                qPrintable(appRuns.front().firstPage));
    std::printf("%-44s %-24s %-24s %s\n", "", "floor (bare window)", "Panelwise", "ratio");
    row("launch to the first painted frame", describe(bareFrame, "ms"), describe(appFrame, "ms"),
        appFrame.median / bareFrame.median, "<= x1.15");
    row("resident memory at the first frame", describe(bareRss, "MB"), describe(appFrameRss, "MB"),
        appFrameRss.median / bareRss.median, "<= x1.2");
    row("resident memory, welcome page painted", describe(bareRss, "MB"), describe(appWelcomeRss, "MB"),
        appWelcomeRss.median / bareRss.median, "<= x1.2");
    std::printf("%-44s %-24s %-24s\n", "launch to the welcome page painted", "",
                qPrintable(describe(appWelcome, "ms")));
    return 0;
}
