#include "app.h"
#include "platform/ModuleEntry.h"
#include "platform/PluginRegistry.h"

#include <QVBoxLayout>

extern "C" __attribute__((visibility("default"))) int
panelwise_module_start(const platform::PluginRegistry* plugins, QWidget* contentArea, int argc,
                       const char* const* argv) {
    if (!plugins || !plugins->complete() || !contentArea)
        return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i] ? argv[i] : "");
    auto* app = new PanelwiseApp(*plugins, arguments, contentArea);
    if (!contentArea->layout()) {
        auto* layout = new QVBoxLayout(contentArea);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    contentArea->layout()->addWidget(app);
    app->start();
    return 0;
}
