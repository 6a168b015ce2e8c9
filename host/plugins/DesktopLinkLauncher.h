#pragma once

#include "platform/LinkLauncher.h"

#include <functional>

namespace host {

// Opens web addresses and mail links in the user's browser or mail program. Addresses can come
// from server content (further-reading links), so only web and mail schemes are handed on: a
// file or program address from outside must never start something on the machine.
class DesktopLinkLauncher : public platform::LinkLauncher {
  public:
    using Opener = std::function<bool(const QUrl&)>;

    // By default the desktop's own handler (QDesktopServices) opens the address.
    explicit DesktopLinkLauncher(Opener opener = {});

    static bool isAllowed(const QUrl& url);

    QCoro::Task<bool> open(QUrl url) override;

  private:
    Opener opener_;
};

} // namespace host
