#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

// panelwise-server on a free loopback port with a throw-away data folder, for the benchmark run.
class LocalServer {
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    const std::string& baseUrl() const { return _baseUrl; }

private:
    std::filesystem::path _root;
    std::string _baseUrl;
    pid_t _pid = -1;
};
