#pragma once
#include "support/ServerProcess.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A fixture whose suite shares one real server, started once in SetUpTestSuite; its tests make
// their own users, so they share the server but not their data. `Suite` may declare
// `static std::vector<std::string> serverArgs()` for extra command-line options and
// `static void prepareServer()` to seed rows once for the whole suite.
//
// A server that does not start fails every test of the suite: GoogleTest skips the tests of a
// suite whose SetUpTestSuite throws, and a skipped test would hide that nothing was checked.
template <typename Suite> class SharedServerTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        try {
            _server = std::make_unique<ServerProcess>(Suite::serverArgs());
            Suite::prepareServer();
        } catch (const std::exception& error) {
            _server.reset();
            _startError = error.what();
        }
    }
    static void TearDownTestSuite() { _server.reset(); }
    static std::vector<std::string> serverArgs() { return {}; }
    static void prepareServer() {}

  protected:
    // Throws, failing the test that asks, when the suite's server did not start.
    static ServerProcess& server() {
        if (!_server)
            throw std::runtime_error("the suite's panelwise-server did not start: " + _startError);
        return *_server;
    }
    static std::string database() { return (server().dataDir() / "panelwise.db").string(); }

  private:
    static inline std::unique_ptr<ServerProcess> _server;
    static inline std::string _startError;
};
