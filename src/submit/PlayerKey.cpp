#include "submit/PlayerKey.h"

#include "platform/files/FileWrites.h"
#include "settings/XdgFolders.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isKey(const std::string& text) {
    if (text.size() != PlayerKey::kDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Reads the key file: its one line of digits, a line end allowed. Refuses a file others can read.
bool readKey(const fs::path& path, std::string& key, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        reason = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    char buffer[PlayerKey::kDigits + 2];
    ssize_t got = 0;
    const bool statted = ::fstat(fd, &info) == 0;
    if (statted && S_ISREG(info.st_mode)) {
        ssize_t n = 0;
        while (std::size_t(got) < sizeof buffer && (n = ::read(fd, buffer + got, sizeof buffer - std::size_t(got))) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            got += n;
        }
    }
    ::close(fd);
    if (!statted || !S_ISREG(info.st_mode)) {
        reason = path.string() + " is not a file";
        return false;
    }
    if ((info.st_mode & 077) != 0) {
        reason = path.string() + " can be read by others: make it private (chmod 600) or remove it for a new key";
        return false;
    }
    std::string text(buffer, std::size_t(got));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!isKey(text)) {
        reason = path.string() + " does not hold a key (64 hex digits); remove it to make a new one";
        return false;
    }
    key = text;
    return true;
}

bool randomDigits(std::string& key, std::string& reason) {
    std::uint8_t bytes[PlayerKey::kDigits / 2];
    std::size_t have = 0;
    while (have < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + have, sizeof bytes - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::string("no random numbers from the system: ") + std::strerror(errno);
            return false;
        }
        have += std::size_t(n);
    }
    static const char kHex[] = "0123456789abcdef";
    key.clear();
    for (std::uint8_t b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    std::memset(bytes, 0, sizeof bytes);
    return true;
}

} // namespace

fs::path PlayerKey::defaultPath() {
    const fs::path folder = kavorynDataFolder();
    return folder.empty() ? folder : folder / "board.key";
}

bool PlayerKey::loadOrCreate(const fs::path& path, std::string& key, std::string& reason) {
    if (path.empty()) {
        reason = "no per-user folder for the board key: neither XDG_DATA_HOME nor HOME names one";
        return false;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return readKey(path, key, reason);
    if (errno != ENOENT) {
        reason = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!makePrivateFolders(path.parent_path(), reason)) return false;
    std::string made;
    if (!randomDigits(made, reason)) return false;
    made += '\n';
    // Named for this process and call, so runs (and threads) starting together never share one.
    static std::atomic<unsigned> calls{0};
    const std::string staged = path.string() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(calls++);
    const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reason = "cannot create " + staged + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAllAt(fd, made.data(), made.size(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    // link, unlike rename, never replaces: two first submits at once end with one key.
    const bool linked = written && ::link(staged.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    ::unlink(staged.c_str());
    if (!written) {
        reason = "cannot write " + staged;
        return false;
    }
    if (!linked && linkError != EEXIST) {
        reason = "cannot create " + path.string() + ": " + std::strerror(linkError);
        return false;
    }
    syncFolderOf(path.string());
    return readKey(path, key, reason);
}
