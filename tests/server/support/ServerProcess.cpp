#include "support/ServerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string makeTempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "panelwise-server-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Reads the child's output until the line that names its address (10 s at most).
std::string readBaseUrl(int fd) {
    std::string seen;
    for (int waited = 0; waited < 100; ++waited) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, static_cast<std::size_t>(n));
        const auto at = seen.find("http://");
        if (at != std::string::npos) {
            const auto end = seen.find_first_of(" \n", at);
            if (end != std::string::npos)
                return seen.substr(at, end - at);
        }
    }
    throw std::runtime_error("panelwise-server did not start: " + seen);
}
} // namespace

ServerProcess::ServerProcess(std::vector<std::string> extraArgs)
    : _root(makeTempRoot()), _dataDir(_root / "data") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{PANELWISE_SERVER_PATH, "--data", _dataDir.string(), "--port", "0",
                                  "--test-clock"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        // Inherited descriptors (a build lock, say) must not live on in the server.
        ::closefrom(STDERR_FILENO + 1);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    try {
        _baseUrl = readBaseUrl(pipeFds[0]);
    } catch (...) {
        ::close(pipeFds[0]);
        stop();
        throw;
    }
    // Keep draining nothing: the server prints only at start and stop, well within the pipe buffer.
    ::close(pipeFds[0]);
}

int ServerProcess::stop() {
    if (_pid <= 0)
        return -1;
    ::kill(_pid, SIGTERM);
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::~ServerProcess() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}
