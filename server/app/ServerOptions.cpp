#include "app/ServerOptions.h"

#include <cstdlib>

#ifndef PANELWISE_ANON_KEY
#define PANELWISE_ANON_KEY ""
#endif
#ifndef PANELWISE_CONTENT_DIR
#define PANELWISE_CONTENT_DIR ""
#endif
#ifndef PANELWISE_CONFIRM_LINK
#define PANELWISE_CONFIRM_LINK "panelwise://login-callback"
#endif

namespace {
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/panelwise-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/panelwise-server";
}

bool parsePort(const std::string& text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

bool parseCount(const std::string& text, int min, int max, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

std::string ServerOptions::usage() {
    return "usage: panelwise-server [--data DIR] [--host HOST] [--port PORT] [--anon-key KEY]\n"
           "                        [--confirm-email on|off] [--allow-redirect URL]...\n"
           "                        [--content DIR | --no-content]\n"
           "                        [--llm-url URL --llm-model NAME [--llm-api chat|messages]\n"
           "                         [--llm-key-file PATH] [--llm-timeout SECONDS] [--llm-retries N]]\n"
           "The language model's key is read from --llm-key-file or PANELWISE_LLM_KEY, never from the "
           "command line.\n";
}

std::optional<ServerOptions> ServerOptions::parse(int argc, char** argv, std::string& error) {
    ServerOptions options;
    options.dataDir = defaultDataDir();
    options.anonKey = PANELWISE_ANON_KEY;
    options.contentDir = PANELWISE_CONTENT_DIR;
    options.allowedRedirects.push_back(PANELWISE_CONFIRM_LINK);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--data" && value(options.dataDir)) {
        } else if (arg == "--host" && value(options.host)) {
        } else if (arg == "--port" && value(text) && parsePort(text, options.port)) {
        } else if (arg == "--anon-key" && value(options.anonKey) && !options.anonKey.empty()) {
        } else if (arg == "--confirm-email" && value(text) && (text == "on" || text == "off")) {
            options.confirmEmail = text == "on";
        } else if (arg == "--allow-redirect" && value(text) && !text.empty()) {
            options.allowedRedirects.push_back(text);
        } else if (arg == "--content" && value(options.contentDir) && !options.contentDir.empty()) {
        } else if (arg == "--no-content") {
            options.contentDir.clear();
        } else if (arg == "--llm-url" && value(options.llmUrl) &&
                   (options.llmUrl.starts_with("http://") || options.llmUrl.starts_with("https://"))) {
        } else if (arg == "--llm-model" && value(options.llmModel) && !options.llmModel.empty()) {
        } else if (arg == "--llm-api" && value(options.llmApi) &&
                   (options.llmApi == "chat" || options.llmApi == "messages")) {
        } else if (arg == "--llm-key-file" && value(options.llmKeyFile) && !options.llmKeyFile.empty()) {
        } else if (arg == "--llm-timeout" && value(text) &&
                   parseCount(text, 1, 600, options.llmTimeoutSeconds)) {
        } else if (arg == "--llm-retries" && value(text) && parseCount(text, 0, 5, options.llmRetries)) {
        } else if (arg == "--test-clock") {
            // Hidden: lets tests move the server's clock forward through a loopback endpoint.
            options.testClock = true;
        } else {
            error = "panelwise-server: bad or incomplete option " + arg + "\n" + usage();
            return std::nullopt;
        }
    }
    if (!options.llmUrl.empty() && options.llmModel.empty()) {
        error = "panelwise-server: --llm-url needs --llm-model\n";
        return std::nullopt;
    }
    if (options.anonKey.empty()) {
        error = "panelwise-server: no anonymous key (pass --anon-key)\n";
        return std::nullopt;
    }
    return options;
}
