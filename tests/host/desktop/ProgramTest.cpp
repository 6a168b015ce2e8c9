/*
 * Runs the built program as a child process and checks its exit code and what it writes to
 * standard output and standard error. Each test copies the program into a temporary folder and,
 * when needed, installs the fake module beside it. It then launches the program with environment
 * variables pointing into that folder. run waits for the process to finish and returns its output
 * split into non-empty lines. start returns the process still running, so one test can launch a
 * second copy against a first that is waiting.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The Panelwise program run as a user would run it, from a folder of its own whose data/app.so
// is the stand-in module, with a runtime folder of its own so that it meets no other instance.
namespace {

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The copy, rather than the built program, is run so that the program's own folder is this
        // temporary one and data/app.so is looked up inside it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), programPath()));
        ASSERT_TRUE(
            QFile::setPermissions(programPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("runtime")));
        // The runtime folder is made owner-only, the mode expected of an XDG_RUNTIME_DIR.
        ASSERT_TRUE(QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void installModule() {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(HOST_FAKE_MODULE), folder.filePath(QStringLiteral("data/app.so"))));
    }

    QString programPath() const { return folder.filePath(QStringLiteral("Panelwise")); }

    // QT_QPA_PLATFORM=offscreen lets the window be created and shown without a display.
    // XDG_RUNTIME_DIR, XDG_DATA_HOME and HOME are pointed into the temporary folder so everything
    // the program writes stays there.
    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("share")));
        environment.insert(QStringLiteral("HOME"), folder.path());
        process->setProcessEnvironment(environment);
        process->start(programPath(), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // err is kept as raw bytes so tests can check the exact trailing newline; out is already split
    // into lines.
    struct Outcome {
        int exitCode = -1;
        QStringList out;
        QByteArray err;
    };

    Outcome run(const QStringList& arguments) {
        auto process = start(arguments);
        EXPECT_TRUE(process->waitForFinished(60000));
        // NormalExit rules out a crash, whose exit code would mean nothing.
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        return {
            process->exitCode(),
            QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            process->readAllStandardError()};
    }

    QTemporaryDir folder;
};

// Without data/app.so the program must fail with code 1 and print one line starting with the
// loader's missing-module reason.
TEST_F(Program, WithoutTheModuleExitsWithOneAndOneLine) {
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.startsWith("The application module ")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.endsWith('\n'));
    EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
}

TEST_F(Program, WhenTheModuleRefusesItSaysSoAndExitsWithOne) {
    installModule();
    const Outcome outcome = run({QStringLiteral("--refuse")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, QByteArray("Failed to create view controller.\n"));
    EXPECT_TRUE(outcome.out.isEmpty());
}

TEST_F(Program, StartsTheModuleShowsTheWindowAndExitsWithZeroWhenItCloses) {
    installModule();
    const QString link = QStringLiteral("panelwise://login-callback?code=1");
    // --close-after-show makes the fake module report its arguments, plugin order and launch link,
    // then report the shown window and close it. The link passed on the command line must come
    // back as the launch link.
    const Outcome outcome = run({QStringLiteral("--close-after-show"), link, QStringLiteral("Zo\u00eb")});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // All three arguments reach the module in order, Zoë intact as UTF-8, and the window is shown
    // titled Panelwise at 1280x720.
    EXPECT_EQ(
        outcome.out,
        (QStringList{
            QStringLiteral("arguments 3"),
            QStringLiteral("argument --close-after-show"),
            QStringLiteral("argument ") + link,
            QStringLiteral("argument Zo\u00eb"),
            QStringLiteral("plugins app_links,secure_store,speech_output,speech_recognition,link_launcher"),
            QStringLiteral("launch link ") + link,
            QStringLiteral("shown yes Panelwise 1280x720"),
        }));
}

// A second launch given a link while a first instance runs hands the link over and exits with 0
// without starting a module. The first instance, run with --wait-for-link, prints the link and
// closes.
TEST_F(Program, ASecondLaunchHandsItsLinkToTheFirstAndExitsWithZero) {
    installModule();
    auto first = start({QStringLiteral("--wait-for-link")});
    // The fake module prints ready only after setting its link handler, so waiting for it ensures
    // the handler exists before the second launch sends its link.
    ASSERT_TRUE(first->waitForReadyRead(30000));
    ASSERT_EQ(first->readLine().trimmed(), QByteArray("ready"));

    const QString link = QStringLiteral("panelwise://login-callback?code=2");
    const Outcome second = run({link});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.isEmpty()); // no module, no window of its own

    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(first->readAllStandardOutput()).trimmed(), QStringLiteral("link ") + link);
}

} // namespace
