#include "LocalServer.h"

#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path makeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "panelwise-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// The server prints its address once it listens; 10 s at most.
std::string readBaseUrl(int fd) {
    std::string seen;
    for (int waited = 0; waited < 100; ++waited) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
        const auto at = seen.find("http://");
        const auto end = at == std::string::npos ? at : seen.find_first_of(" \n", at);
        if (end != std::string::npos) {
            return seen.substr(at, end - at);
        }
    }
    throw std::runtime_error("panelwise-server did not start: " + seen);
}

} // namespace

LocalServer::LocalServer() : _root(makeRoot()) {
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args{PANELWISE_SERVER_PATH, "--data", (_root / "data").string(), "--port", "0",
                                  "--confirm-email",     "off"};
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        // Nothing else of ours goes with it: a lock held by the caller (a build lock, say) must not
        // stay held by a server that outlives us.
        ::closefrom(STDERR_FILENO + 1);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    try {
        _baseUrl = readBaseUrl(fds[0]);
    } catch (...) {
        ::close(fds[0]);
        stop();
        throw;
    }
    ::close(fds[0]);
}

LocalServer::~LocalServer() {
    stop();
}

void LocalServer::stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}
