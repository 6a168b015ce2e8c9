#pragma once
#include "support/ServerProcess.h"

// The real panelwise-server with sign-up that needs no confirmation, extra environment variables
// and its standard error kept, so that a test can read what it logged.
class ModelServer : public ServerProcess {
  public:
    explicit ModelServer(std::vector<std::string> extraArgs,
                         std::vector<std::pair<std::string, std::string>> env = {})
        : ServerProcess(withConfirmationOff(std::move(extraArgs)), ServerLaunch{std::move(env), true}) {}

  private:
    static std::vector<std::string> withConfirmationOff(std::vector<std::string> args) {
        args.insert(args.begin(), {"--confirm-email", "off"});
        return args;
    }
};
