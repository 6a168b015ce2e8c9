#include "support/ServerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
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

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the server with `args`; its standard output goes to `stdoutFd` and its standard error to
// `stderrFd` when that is open (else to the test's own).
pid_t spawn(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env,
            int stdoutFd, int stderrFd) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::dup2(stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0)
        ::dup2(stderrFd, STDERR_FILENO);
    // Inherited descriptors (a build lock, say) must not live on in the server.
    ::closefrom(STDERR_FILENO + 1);
    // A key for a model service in the test's own environment must not switch one on here.
    ::unsetenv("PANELWISE_LLM_KEY");
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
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

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, ServerLaunch launch)
    : _root(makeTempRoot()), _dataDir(_root / "data") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{PANELWISE_SERVER_PATH, "--data", _dataDir.string(), "--port", "0",
                                  "--test-clock"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const int log =
        launch.keepLog ? ::open((_root / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
    _pid = spawn(std::move(args), launch.env, pipeFds[1], log);
    ::close(pipeFds[1]);
    if (log >= 0)
        ::close(log);
    try {
        _baseUrl = readBaseUrl(pipeFds[0]);
    } catch (...) {
        ::close(pipeFds[0]);
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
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

std::string ServerProcess::log() const {
    return readFile(_root / "stderr.log");
}

ServerProcess::~ServerProcess() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

int ServerProcess::exitStatusOfFailedStart(std::vector<std::string> extraArgs, std::string& log) {
    const std::filesystem::path root = makeTempRoot();
    std::vector<std::string> args{PANELWISE_SERVER_PATH, "--data", (root / "data").string(), "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const std::string logPath = (root / "stderr.log").string();
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = spawn(std::move(args), {}, out, out);
    if (out >= 0)
        ::close(out);
    // A server that starts would serve until stopped: give it a bounded time to fail.
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 100 && done == 0; ++waited) {
        done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            pollfd none{};
            ::poll(&none, 0, 100);
        }
    }
    int result = -2;
    if (done == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result = WEXITSTATUS(status);
    }
    log = readFile(logPath);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
