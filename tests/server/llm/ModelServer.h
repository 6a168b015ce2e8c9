#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The real panelwise-server, as ServerProcess starts it, with extra environment variables and its
// standard error kept in a file, so that a test can read what it logged.
class ModelServer {
  public:
    ModelServer(std::vector<std::string> extraArgs,
                std::vector<std::pair<std::string, std::string>> env = {});
    ~ModelServer();
    ModelServer(const ModelServer&) = delete;
    ModelServer& operator=(const ModelServer&) = delete;

    const std::string& baseUrl() const { return _baseUrl; }
    const std::filesystem::path& dataDir() const { return _dataDir; }
    const std::filesystem::path& root() const { return _root; }
    // Sends SIGTERM and returns the exit status (or -1 when it did not exit normally).
    int stop();
    // Everything written to standard error so far.
    std::string log() const;

  private:
    std::filesystem::path _root;
    std::filesystem::path _dataDir;
    std::string _baseUrl;
    pid_t _pid = -1;
};

// Starts the server and returns its exit status when it refuses to start (-2 when it started).
int exitStatusOfFailedStart(std::vector<std::string> extraArgs, std::string& log);
