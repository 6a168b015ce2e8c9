#pragma once
#include <string>
#include <vector>

// What the auth service takes from the command line and the address it serves on.
struct AuthSettings {
    std::string baseUrl; // confirmation links point here
    bool confirmEmail = true;
    std::vector<std::string> allowedRedirects; // where a link may return to; the first is the fallback
};
