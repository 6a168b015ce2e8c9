#pragma once
#include <optional>
#include <string>
#include <vector>

// The command line of panelwise-server.
struct ServerOptions {
    std::string dataDir;
    std::string host = "127.0.0.1";
    int port = 54321;
    std::string anonKey;
    bool confirmEmail = true;
    std::vector<std::string> allowedRedirects;
    bool testClock = false;
    std::string contentDir; // the question bank's content; empty: keep the bank already stored

    // Parses argv; on a usage error returns none and writes the message to `error`.
    static std::optional<ServerOptions> parse(int argc, char** argv, std::string& error);
    static std::string usage();
};
