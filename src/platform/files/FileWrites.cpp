/*
 * Saves in two phases: the staged file is written, flushed and closed, and only then renamed over
 * the target. A failure in either phase removes the staged file and keeps the errno of the failing
 * step, from which saveFileCrashSafe builds its reason.
 */
#include "platform/files/FileWrites.h"

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

fs::path stagedPathFor(const fs::path& target) {
    fs::path staged = target;
    // For process 412, best.kvr is staged as best.kvr.412.new in the same folder, since a rename
    // cannot cross file systems.
    staged += "." + std::to_string(currentProcessId()) + ".new";
    return staged;
}

bool writeStagedFile(const fs::path& staged, const fs::path& target, const void* data, std::size_t size,
                     const StageOptions& options) {
    const int fd = createFile(staged, options.mode, options.exclusive);
    // Nothing is removed here: with exclusive set, the file under that name may be another's.
    if (fd < 0)
        return false;
    // Done before the first byte is written, so the contents of a restricted file do not appear
    // under looser permissions.
    if (options.keepTargetMode)
        copyPermissions(fd, target);
    bool written = writeAllAt(fd, data, size, 0) && flushFile(fd);
    const int savedErrno = errno;
    // closeFile stands first so that the descriptor is closed even after a failed write.
    written = closeFile(fd) && written;
    if (!written) {
        removeFile(staged);
        errno = savedErrno ? savedErrno : EIO;
        return false;
    }
    return true;
}

bool commitStagedFile(const fs::path& staged, const fs::path& target) {
    if (!replaceFile(staged, target)) {
        const int savedErrno = errno;
        removeFile(staged);
        errno = savedErrno;
        return false;
    }
    syncFolderOf(target);
    return true;
}

bool saveFileCrashSafe(const fs::path& target, const void* data, std::size_t size,
                       const StageOptions& options, std::string& reason) {
    const fs::path staged = stagedPathFor(target);
    if (!writeStagedFile(staged, target, data, size, options)) {
        reason = "cannot write " + staged.u8string() + ": " + std::strerror(errno);
        return false;
    }
    if (!commitStagedFile(staged, target)) {
        reason = "cannot write " + target.u8string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
