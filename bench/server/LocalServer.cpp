#include "LocalServer.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

LocalServer::LocalServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "panelwise-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    _root = pattern;
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{PANELWISE_SERVER_PATH, "--data", (_root / "data").string(), "--port", "0",
                                  "--confirm-email", "off"};
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string seen;
    for (int i = 0; i < 100 && _baseUrl.empty(); ++i) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, static_cast<std::size_t>(n));
        const auto at = seen.find("http://");
        const auto end = at == std::string::npos ? at : seen.find_first_of(" \n", at);
        if (end != std::string::npos)
            _baseUrl = seen.substr(at, end - at);
    }
    ::close(fds[0]);
    if (_baseUrl.empty())
        throw std::runtime_error("panelwise-server did not start: " + seen);
}

LocalServer::~LocalServer() {
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}
