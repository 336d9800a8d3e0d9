/*
 * Loads the player's board key, making it first when the path holds nothing. A new key is written
 * to a staged file beside the final path and then placed there without replacing anything, so runs
 * that race agree on whichever key landed first. Both routes end in readKey, so a key just made
 * passes the same privacy and format checks as an old one.
 */
#include "submit/PlayerKey.h"

#include "platform/files/FileWrites.h"
#include "settings/XdgFolders.h"
#include "submit/SystemRandom.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Capital hex digits are refused, as randomDigits writes small ones.
bool isKey(const std::string& text) {
    if (text.size() != PlayerKey::kDigits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Reads the key file: its one line of digits, a line end allowed. Refuses a file others can read.
bool readKey(const fs::path& path, std::string& key, std::string& reason) {
    const int fd = openRegularFile(path, FileAccess::Read, false);
    if (fd < 0) {
        reason = errno == EINVAL ? path.u8string() + " is not a file"
                                 : "cannot read " + path.u8string() + ": " + std::strerror(errno);
        return false;
    }
    // One spare byte holds the line end and one exposes a longer file: 64 digits and "\n" come to
    // 65 bytes, while a second "\n" leaves 65 characters after the trim and is refused.
    char buffer[PlayerKey::kDigits + 2];
    long got = 0, n = 0;
    while (std::size_t(got) < sizeof buffer &&
           (n = readFile(fd, buffer + got, sizeof buffer - std::size_t(got))) > 0)
        got += n;
    // Asked of the open descriptor rather than the path, so the answer concerns the very file that
    // was read.
    const bool private_ = isPrivateFile(fd);
    closeFile(fd);
    if (!private_) {
        reason = path.u8string() +
                 " can be read by others: make it private (chmod 600) or remove it for a new key";
        return false;
    }
    std::string text(buffer, std::size_t(got));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!isKey(text)) {
        reason = path.u8string() + " does not hold a key (64 hex digits); remove it to make a new one";
        return false;
    }
    key = text;
    return true;
}

bool randomDigits(std::string& key, std::string& reason) {
    std::uint8_t bytes[PlayerKey::kDigits / 2];
    if (!systemRandomBytes(bytes, sizeof bytes, reason))
        return false;
    static const char kHex[] = "0123456789abcdef";
    key.clear();
    // High half first: 0x3f becomes "3f", and 32 bytes give 64 digits.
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
    std::error_code ec;
    // Does not follow links, so a link whose target is missing counts as present and goes to
    // readKey instead of leading to a new key.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::exists(status) || fs::is_symlink(status))
        return readKey(path, key, reason);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        reason = "cannot read " + path.u8string() + ": " + ec.message();
        return false;
    }
    if (!makePrivateFolders(path.parent_path(), reason))
        return false;
    std::string made;
    if (!randomDigits(made, reason))
        return false;
    made += '\n';
    // Named for this process and call, so runs (and threads) starting together never share one.
    static std::atomic<unsigned> calls{0};
    // For example board.key.new-4321-0, in the same folder as the key.
    fs::path staged = path;
    staged += ".new-" + std::to_string(currentProcessId()) + "-" + std::to_string(calls++);
    StageOptions options;
    options.mode = 0600;
    options.exclusive = true;
    if (!writeStagedFile(staged, path, made.data(), made.size(), options)) {
        reason = "cannot create " + staged.u8string() + ": " + std::strerror(errno);
        return false;
    }
    // Never replaces: two first submits at once end with one key.
    const bool placed = placeFileIfAbsent(staged, path);
    // Saved at once, since removeFile may change errno.
    const int placeError = errno;
    removeFile(staged);
    // EEXIST means another run placed its key first, which is no failure: readKey below returns
    // that key instead of the one made here.
    if (!placed && placeError != EEXIST) {
        reason = "cannot create " + path.u8string() + ": " + std::strerror(placeError);
        return false;
    }
    syncFolderOf(path);
    return readKey(path, key, reason);
}
