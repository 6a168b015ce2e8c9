#pragma once

#include <QCoroTask>
#include <QUrl>

namespace platform {

// Opens web addresses, mail links and settings pages in other programs.
class LinkLauncher {
  public:
    virtual ~LinkLauncher() = default;
    // True when another program took the address.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace platform
