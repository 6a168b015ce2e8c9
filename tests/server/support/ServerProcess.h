#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// The real panelwise-server on a free loopback port with a fresh data folder and a clock that
// the test can move forward. Stopped and cleaned up when it goes.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& baseUrl() const { return _baseUrl; }
    const std::filesystem::path& dataDir() const { return _dataDir; }
    // Sends SIGTERM and returns the exit status (or -1 when it did not exit normally).
    int stop();

  private:
    std::filesystem::path _root;
    std::filesystem::path _dataDir;
    std::string _baseUrl;
    pid_t _pid = -1;
};
