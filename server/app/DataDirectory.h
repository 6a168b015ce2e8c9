#pragma once
#include <filesystem>
#include <string>

// The server's data folder: database, stored objects, mail outbox and the token-signing secret,
// all readable by the owner only.
class DataDirectory {
  public:
    static void prepare(const std::filesystem::path& dir);
    // Reads the signing secret, creating it (mode 0600) on first start.
    static std::string loadSecret(const std::filesystem::path& dir);
};
