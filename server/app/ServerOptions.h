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

    // An optional language-model service; empty `llmUrl`: the rule-based writers answer alone.
    std::string llmUrl;
    std::string llmModel;
    std::string llmApi = "chat"; // chat | messages
    std::string llmKeyFile;      // the key is read from here or from PANELWISE_LLM_KEY
    int llmTimeoutSeconds = 20;
    int llmRetries = 2;

    // Parses argv; on a usage error returns none and writes the message to `error`.
    static std::optional<ServerOptions> parse(int argc, char** argv, std::string& error);
    static std::string usage();
};
