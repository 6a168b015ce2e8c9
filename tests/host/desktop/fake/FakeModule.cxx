// A stand-in for the application module: records its start and puts a page into the content
// area; refuses to start when given the argument "--refuse".
#include "platform/ModuleEntry.h"
#include "platform/PluginRegistry.h"
#include "tests/host/desktop/fake/FakeModuleRecord.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

namespace {
FakeModuleRecord record;
}

extern "C" __attribute__((visibility("default"))) const FakeModuleRecord* fake_module_record() { return &record; }

extern "C" __attribute__((visibility("default"))) int panelwise_module_start(const platform::PluginRegistry* plugins,
                                                                              QWidget* contentArea, int argc,
                                                                              const char* const* argv) {
    ++record.starts;
    record.arguments.assign(argv, argv + argc);
    record.pluginOrder = plugins ? plugins->order : QStringList();
    record.pluginsComplete = plugins && plugins->complete();
    record.contentArea = contentArea;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--refuse") == 0)
            return 1;
    }
    auto* layout = new QVBoxLayout(contentArea);
    layout->addWidget(new QLabel(QStringLiteral("first page"), contentArea));
    return argv[argc] == nullptr ? 0 : 2;
}
