#pragma once

class QWidget;

namespace platform {
struct PluginRegistry;
}

// The module's one exported entry, resolved by the host with QLibrary. It starts the module inside
// `contentArea` with the UTF-8 arguments (program path already dropped) and returns 0 once start-up
// has begun, or non-zero when the module cannot start at all.
using PanelwiseModuleStart = int (*)(const platform::PluginRegistry* plugins, QWidget* contentArea, int argc,
                                     const char* const* argv);
inline constexpr const char* kPanelwiseModuleEntry = "panelwise_module_start";
