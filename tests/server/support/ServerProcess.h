#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// How a test server is started beyond its arguments.
struct ServerLaunch {
    // Set in the server's environment (after the test's own key for a model service is cleared).
    std::vector<std::pair<std::string, std::string>> env;
    // Standard error goes to a file that log() reads, instead of into the test's output.
    bool keepLog = false;
};

// The real panelwise-server on a free loopback port with a fresh data folder and a clock that
// the test can move forward. Stopped and cleaned up when it goes.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, ServerLaunch launch = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& baseUrl() const { return _baseUrl; }
    const std::filesystem::path& dataDir() const { return _dataDir; }
    // Sends SIGTERM and returns the exit status (or -1 when it did not exit normally).
    int stop();
    // Everything written to standard error so far, when the launch kept it.
    std::string log() const;

    // Starts a server that is expected to refuse its arguments; returns its exit status (-2 when
    // it started after all) and what it wrote in `log`.
    static int exitStatusOfFailedStart(std::vector<std::string> extraArgs, std::string& log);

  private:
    std::filesystem::path _root;
    std::filesystem::path _dataDir;
    std::string _baseUrl;
    pid_t _pid = -1;
};
