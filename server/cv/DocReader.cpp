#include "cv/DocReader.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cv {

namespace {
namespace fs = std::filesystem;

// The signature of the compound files in which Word 97 to 2003 kept its documents.
constexpr char kOleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

class PrivateFolder {
  public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "panelwise-doc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw ExtractError("extract_failed");
        _path = pattern; // mkdtemp makes it 0700
    }
    ~PrivateFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return _path; }

  private:
    fs::path _path;
};

void writePrivateFile(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw ExtractError("extract_failed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            throw ExtractError("extract_failed");
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

struct RunResult {
    std::string output;
    int status = -1;
    bool timedOut = false;
};

RunResult run(const DocConverter& converter, const fs::path& file, const fs::path& home) {
    int pipes[2];
    if (::pipe2(pipes, O_CLOEXEC) != 0)
        throw ExtractError("extract_failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a time-out also ends anything the converter started.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv{converter.program};
    argv.insert(argv.end(), converter.arguments.begin(), converter.arguments.end());
    argv.push_back(file.string());
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // A small, fixed environment: nothing of the server's own reaches the converter.
    std::string homeVar = "HOME=" + home.string();
    std::string pathVar = "PATH=/usr/bin:/bin";
    std::string langVar = "LANG=C.UTF-8";
    char* env[] = {homeVar.data(), pathVar.data(), langVar.data(), nullptr};

    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, converter.program.c_str(), &actions, &attributes, args.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipes[1]);
    if (spawned != 0) {
        ::close(pipes[0]);
        throw ExtractError("converter_missing");
    }

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + converter.timeLimit;
    char buffer[64 * 1024];
    bool tooMuch = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fd{pipes[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(pipes[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
        if (result.output.size() > converter.maxOutputBytes) {
            tooMuch = true;
            break;
        }
    }
    ::close(pipes[0]);
    if (result.timedOut || tooMuch)
        ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (tooMuch)
        throw ExtractError("unreadable_file");
    return result;
}

bool isBullet(const std::string& line) {
    static const char* const kBullets[] = {"\xE2\x80\xA2", "o ", "* ", "- "};
    for (const char* b : kBullets)
        if (text::startsWith(line, b))
            return true;
    return false;
}
} // namespace

std::vector<DocLine> readDoc(const std::string& bytes, const DocConverter& converter) {
    if (bytes.size() < 8 || bytes.compare(0, 8, std::string(kOleMagic, 8)) != 0)
        throw ExtractError("unreadable_file");
    const PrivateFolder folder;
    const fs::path file = folder.path() / "cv.doc";
    writePrivateFile(file, bytes);
    const RunResult result = run(converter, file, folder.path());
    if (result.timedOut)
        throw ExtractError("conversion_timed_out");
    if (result.status != 0)
        throw ExtractError("unreadable_file");

    // The converter writes one paragraph a line, blank lines between blocks, and table rows as
    // cells between bars.
    std::vector<DocLine> lines;
    bool blank = true;
    std::size_t start = 0;
    const std::string output = text::sanitise(result.output);
    while (start <= output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string raw = output.substr(start, end - start);
        start = end + 1;
        const std::string squeezed = text::squeeze(raw);
        if (squeezed.empty()) {
            blank = true;
            if (end == output.size())
                break;
            continue;
        }
        DocLine line;
        line.gapBefore = blank;
        blank = false;
        if (squeezed.front() == '|') {
            std::string cells;
            std::size_t from = 0;
            while (from < squeezed.size()) {
                std::size_t bar = squeezed.find('|', from);
                if (bar == std::string::npos)
                    bar = squeezed.size();
                const std::string cell = text::squeeze(squeezed.substr(from, bar - from));
                if (!cell.empty())
                    cells += (cells.empty() ? "" : " | ") + cell;
                from = bar + 1;
            }
            if (cells.empty())
                continue;
            line.text = cells;
            line.kind =
                cells.find(" | ") != std::string::npos ? DocLine::Kind::TableRow : DocLine::Kind::Paragraph;
        } else {
            line.text = squeezed;
            if (isBullet(squeezed))
                line.kind = DocLine::Kind::ListItem;
        }
        lines.push_back(std::move(line));
        if (end == output.size())
            break;
    }
    return lines;
}

} // namespace cv
