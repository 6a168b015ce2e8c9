/*
 * Tests host::ModuleLoader and host::moduleArguments against a fake module library built for the
 * tests. moduleArguments drops the program path and converts the remaining arguments to UTF-8.
 * start loads the library, calls its panelwise_module_start entry with the plugin registry, the
 * window's content area and the arguments, and returns nullopt on success or a one-line reason on
 * failure. The fake library also exports fake_module_record, so the tests can read back exactly
 * what its entry received.
 */
#include "host/ModuleLoader.h"
#include "host/HostPlugins.h"
#include "host/HostWindow.h"
#include "tests/host/desktop/fake/FakeModuleRecord.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ArgumentsCase {
    const char* name;
    QStringList programArguments;
    std::vector<std::string> expected;
};

class ModuleArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ModuleArguments, DropTheProgramPathAndBecomeUtf8) {
    EXPECT_EQ(host::moduleArguments(GetParam().programArguments), GetParam().expected);
}

// In accented, "Zoë" becomes the bytes C3 AB for ë. In empty_kept, an empty argument keeps its
// place. In lone_surrogate_empty, an unpaired 0xD800 turns its whole argument into an empty string
// that still keeps its slot, giving {"", "y"}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleArguments,
    ::testing::Values(
        ArgumentsCase{"none", {}, {}},
        ArgumentsCase{"program_only", {QStringLiteral("/opt/panelwise/Panelwise")}, {}},
        ArgumentsCase{"two",
                      {QStringLiteral("Panelwise"), QStringLiteral("--a"), QStringLiteral("b c")},
                      {"--a", "b c"}},
        ArgumentsCase{"accented", {QStringLiteral("Panelwise"), QStringLiteral("Zo\u00eb")}, {"Zo\xc3\xab"}},
        ArgumentsCase{"empty_kept", {QStringLiteral("Panelwise"), QString(), QStringLiteral("x")}, {"", "x"}},
        ArgumentsCase{
            "lone_surrogate_empty",
            {QStringLiteral("Panelwise"), QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("y")},
            {"", "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Resolves the symbol exported by the fake module through the loader's own library handle, so the
// record read is the one the started module wrote. EXPECT_NE reports a missing export.
const FakeModuleRecord& recordOf(host::ModuleLoader& loader) {
    const auto getter =
        reinterpret_cast<FakeModuleRecordGetter>(loader.library().resolve("fake_module_record"));
    EXPECT_NE(getter, nullptr);
    return *getter();
}

// Each test gets a fresh temporary folder for the plugins' link socket, so runs do not share it,
// and a host window whose content area the module fills.
class ModuleStart : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    // Declared after folder because member initialisers run in declaration order and this one
    // calls folder.filePath.
    host::HostPlugins plugins{folder.filePath(QStringLiteral("links.socket")), {}};
    host::HostWindow window;
};

TEST_F(ModuleStart, StartsTheModuleWithPluginsContentAreaAndArguments) {
    host::ModuleLoader loader(QStringLiteral(HOST_FAKE_MODULE));
    const auto failure = loader.start(plugins.registry(), window.contentArea(), {"--one", "Zo\xc3\xab"});

    EXPECT_EQ(failure, std::nullopt);
    const FakeModuleRecord& record = recordOf(loader);
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"--one", "Zo\xc3\xab"}));
    // The registry lists five plugins in this fixed order; the fake module copies plugins->order
    // into the record as it receives it.
    EXPECT_EQ(record.pluginOrder,
              (QStringList{QStringLiteral("app_links"), QStringLiteral("secure_store"),
                           QStringLiteral("speech_output"), QStringLiteral("speech_recognition"),
                           QStringLiteral("link_launcher")}));
    EXPECT_TRUE(record.pluginsComplete);
    EXPECT_EQ(record.contentArea, window.contentArea());
    // The fake entry adds a QLabel inside the content area, so finding one shows it ran against
    // this window's widget.
    EXPECT_NE(window.contentArea()->findChild<QLabel*>(), nullptr);
}

TEST_F(ModuleStart, NoArgumentsGiveAnEmptyList) {
    host::ModuleLoader loader(QStringLiteral(HOST_FAKE_MODULE));
    ASSERT_EQ(loader.start(plugins.registry(), window.contentArea(), {}), std::nullopt);
    EXPECT_TRUE(recordOf(loader).arguments.empty());
}

struct FailureCase {
    const char* name;
    QString modulePath;
    std::vector<std::string> arguments;
    QString expectedStart;
};

// Adds a parameter to the ModuleStart fixture, so each failure case gets its own folder, plugins
// and window.
class ModuleStartFailure : public ModuleStart, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModuleStartFailure, GivesOneLineReason) {
    host::ModuleLoader loader(GetParam().modulePath);
    const auto failure = loader.start(plugins.registry(), window.contentArea(), GetParam().arguments);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(GetParam().expectedStart)) << failure->toStdString();
    // The reason must fit on one line; ProgramTest checks that the program writes exactly one line
    // to standard error.
    EXPECT_FALSE(failure->contains(QLatin1Char('\n')));
}

// missing checks only the shared prefix. not_a_library passes this source file, which exists but
// is not a library. no_entry uses a library lacking the entry symbol. entry_refuses starts the
// fake module with --refuse, which makes its entry return 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleStartFailure,
    ::testing::Values(FailureCase{"missing",
                                  QStringLiteral("/nonexistent/data/app.so"),
                                  {},
                                  QStringLiteral("The application module")},
                      FailureCase{"not_a_library",
                                  QStringLiteral(__FILE__),
                                  {},
                                  QStringLiteral("The application module could not be loaded")},
                      FailureCase{
                          "no_entry",
                          QStringLiteral(HOST_MODULE_WITHOUT_ENTRY),
                          {},
                          QStringLiteral("The application module has no entry panelwise_module_start.")},
                      FailureCase{"entry_refuses",
                                  QStringLiteral(HOST_FAKE_MODULE),
                                  {"--refuse"},
                                  QStringLiteral("Failed to create view controller.")}),
    [](const auto& info) { return std::string(info.param.name); });

// The default module is data/app.so inside the folder that holds the running program, which is why
// ProgramTest installs the fake there.
TEST(ModuleLoaderPath, IsDataAppSoBesideTheProgram) {
    EXPECT_EQ(host::ModuleLoader::defaultModulePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so"));
}

// Unlike the prefix checks above, a refused start must give exactly this text with nothing
// appended.
TEST(RefusedStart, SaysExactlyTheWrapperLine) {
    QTemporaryDir folder;
    host::HostPlugins plugins(folder.filePath(QStringLiteral("links.socket")), {});
    host::HostWindow window;
    host::ModuleLoader loader(QStringLiteral(HOST_FAKE_MODULE));
    EXPECT_EQ(loader.start(plugins.registry(), window.contentArea(), {"--refuse"}),
              QStringLiteral("Failed to create view controller."));
}

} // namespace
