#include "mail/Outbox.h"

#include "core/Clock.h"
#include "core/Crypto.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

Outbox::Outbox(fs::path dir, const Clock& clock) : _dir(std::move(dir)), _clock(clock) {}

bool Outbox::send(const std::string& to, const std::string& subject, const std::string& body) {
    const json message{{"to", to}, {"subject", subject}, {"body", body}, {"sent_at", _clock.nowIso()}};
    const std::string text = message.dump(2) + "\n";
    std::lock_guard guard(_mutex);
    const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const fs::path file = _dir / (std::to_string(stamp) + "-" + crypto::newUuid() + ".json");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        std::error_code ignored;
        fs::remove(file, ignored);
        return false;
    }
    return true;
}

json Outbox::messages() const {
    std::lock_guard guard(_mutex);
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(_dir, error))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.rbegin(), files.rend());
    json out = json::array();
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        json message = json::parse(text.str(), nullptr, false);
        if (!message.is_object())
            continue;
        message["id"] = file.stem().string();
        out.push_back(std::move(message));
    }
    return out;
}
