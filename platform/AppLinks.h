#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Incoming application links (for example the sign-up confirmation). The first link arrives
// with the launch; later ones are forwarded by a second launch of the program.
class AppLinks {
  public:
    virtual ~AppLinks() = default;
    // The link this process was started with, if any.
    virtual std::optional<QString> launchLink() const = 0;
    // Called on the UI thread for every link that arrives after the launch.
    virtual void setLinkHandler(std::function<void(const QString&)> handler) = 0;
};

} // namespace platform
