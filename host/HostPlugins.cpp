#include "host/HostPlugins.h"

namespace host {

namespace {

QString appScheme() {
    return QStringLiteral(PANELWISE_LINK_SCHEME);
}

} // namespace

HostPlugins::HostPlugins(const QString& appLinksServerName, const QStringList& userArguments)
    : appLinks_(appLinksServerName, appScheme(),
                SingleInstanceAppLinks::launchLinkIn(userArguments, appScheme())) {
    registry_.add(&appLinks_);
    registry_.add(&secureStore_);
    registry_.add(&speechOutput_);
    registry_.add(&speechRecogniser_);
    registry_.add(&linkLauncher_);
}

} // namespace host
