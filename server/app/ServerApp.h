#pragma once
#include "app/ServerOptions.h"

// Builds the server from its options, prints its base URL and serves until stopped.
class ServerApp {
  public:
    explicit ServerApp(ServerOptions options) : _options(std::move(options)) {}
    // Returns the process exit code.
    int run();

  private:
    ServerOptions _options;
};
