#pragma once

#include "host/plugins/DesktopLinkLauncher.h"
#include "host/plugins/DesktopSpeechRecogniser.h"
#include "host/plugins/QtKeychainSecureStore.h"
#include "host/plugins/QtSpeechSynthesiser.h"
#include "host/plugins/SingleInstanceAppLinks.h"
#include "platform/PluginRegistry.h"

namespace host {

// The five platform plug-ins of one run and the registry that hands them to the module, filled
// in the fixed order: application links, secure store, speech output, speech recognition,
// link launcher. Must outlive everything the module builds.
class HostPlugins {
  public:
    // `userArguments` are the program's arguments after its path; the launch link comes from them.
    HostPlugins(const QString& appLinksServerName, const QStringList& userArguments);
    HostPlugins(const HostPlugins&) = delete;
    HostPlugins& operator=(const HostPlugins&) = delete;

    SingleInstanceAppLinks& appLinks() { return appLinks_; }
    const platform::PluginRegistry& registry() const { return registry_; }

  private:
    SingleInstanceAppLinks appLinks_;
    QtKeychainSecureStore secureStore_;
    QtSpeechSynthesiser speechOutput_;
    DesktopSpeechRecogniser speechRecogniser_;
    DesktopLinkLauncher linkLauncher_;
    platform::PluginRegistry registry_;
};

} // namespace host
