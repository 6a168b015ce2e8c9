#include "platform/ModuleEntry.h"
#include "platform/PluginRegistry.h"

extern "C" __attribute__((visibility("default"))) int panelwise_module_start(const platform::PluginRegistry*,
                                                                              QWidget*, int, const char* const*) {
    return 1;
}
