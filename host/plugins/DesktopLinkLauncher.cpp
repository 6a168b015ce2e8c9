#include "host/plugins/DesktopLinkLauncher.h"

#include <QDesktopServices>

namespace host {

DesktopLinkLauncher::DesktopLinkLauncher(Opener opener) : opener_(std::move(opener)) {
    if (!opener_)
        opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool DesktopLinkLauncher::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        return !url.host().isEmpty();
    if (scheme == QStringLiteral("mailto"))
        return !url.path().isEmpty();
    return false;
}

QCoro::Task<bool> DesktopLinkLauncher::open(QUrl url) {
    if (!isAllowed(url))
        co_return false;
    co_return opener_(url);
}

} // namespace host
