#include "app/DataDirectory.h"

#include "core/Crypto.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kSecretBytes = 32;

void makePrivateDir(const fs::path& dir) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}
} // namespace

void DataDirectory::prepare(const fs::path& dir) {
    makePrivateDir(dir);
    makePrivateDir(dir / "objects");
    makePrivateDir(dir / "outbox");
}

std::string DataDirectory::loadSecret(const fs::path& dir) {
    const fs::path file = dir / "jwt-secret";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string secret = crypto::randomBytes(kSecretBytes);
        const bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
        ::close(fd);
        if (!ok)
            throw std::runtime_error("cannot write " + file.string());
        return secret;
    }
    if (errno != EEXIST)
        throw std::runtime_error("cannot create " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str().size() != kSecretBytes)
        throw std::runtime_error(file.string() +
                                 " is damaged; delete it to sign everyone out and start again");
    return bytes.str();
}
