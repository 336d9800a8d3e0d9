/*
 * Builds the file operations on POSIX calls, which leave their error in errno for the caller.
 * Descriptors are opened close-on-exec, so programs started later do not inherit them. Reads and
 * positioned writes carry on after a signal interrupts them, and the checks on a file's type and
 * privacy look at the open descriptor rather than at its name.
 */
#include "platform/files/SystemFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const bool kFolderLinks = true;

int openRegularFile(const fs::path& path, FileAccess access, bool followLinks) {
    int how = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    if (!followLinks)
        how |= O_NOFOLLOW;
    // O_NONBLOCK makes opening a pipe return at once instead of waiting for its other end, and
    // O_NOCTTY keeps a terminal under that name from becoming the controlling one.
    int fd = ::open(path.c_str(), how | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Checking the descriptor means that the file tested is the file used, even if the name is
    // given to another file meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK was needed for the open alone, so it is taken off again for the caller's reads
    // and writes.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int createFile(const fs::path& path, unsigned mode, bool exclusive) {
    // The umask narrows mode, and mode applies only to a newly created file: an existing one is
    // truncated and keeps its permissions.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (exclusive ? O_EXCL | O_NOFOLLOW : 0);
    return ::open(path.c_str(), flags, mode_t(mode));
}

long readFile(int fd, void* buffer, std::size_t size) {
    while (true) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return long(n);
    }
}

bool writeAllAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // pwrite may take less than it is given: if 4096 of 10000 bytes go out, the next round
        // sends 5904 from bytes + 4096 to offset + 4096.
        ssize_t n = ::pwrite(fd, bytes + done, size - done, off_t(offset) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool truncateFile(int fd, std::int64_t size) {
    return ::ftruncate(fd, off_t(size)) == 0;
}
bool flushFile(int fd) {
    return ::fsync(fd) == 0;
}
bool closeFile(int fd) {
    return ::close(fd) == 0;
}

void copyPermissions(int fd, const fs::path& from) {
    struct stat old {};
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    // Unlike the mode given to open, fchmod is not narrowed by the umask.
    if (::stat(from.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
}

bool isPrivateFile(int fd) {
    struct stat info {};
    // Mode 0600 leaves 0 under the mask and is private; 0640 leaves 040 and is not. A failed fstat
    // counts as not private.
    return ::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0;
}

bool removeFile(const fs::path& path) {
    return ::unlink(path.c_str()) == 0;
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// link, unlike rename, never replaces: two first saves at once end with one file.
bool placeFileIfAbsent(const fs::path& from, const fs::path& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

void syncFolderOf(const fs::path& path) {
    const fs::path folder = path.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool makePrivateFolders(const fs::path& path, std::string& reason) {
    fs::path sofar;
    for (const fs::path& part : path) {
        sofar /= part;
        // For a/b/c this tries a, a/b and a/b/c in turn. EEXIST also comes back for a plain file,
        // hence the folder check after the loop.
        if (::mkdir(sofar.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        reason = "cannot create " + sofar.string() + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        reason = path.string() + " is not a folder";
        return false;
    }
    return true;
}

bool makeTemporaryFolder(const std::string& prefix, fs::path& made) {
    std::error_code e;
    std::string pattern = (fs::temp_directory_path(e) / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern then holds the new folder's name.
    if (e || !::mkdtemp(pattern.data()))
        return false;
    made = pattern;
    return true;
}

long currentProcessId() {
    return long(::getpid());
}

// A live process, or one we may not signal, may still be about to use its files.
bool processIsGone(long pid) {
    // Signal 0 sends nothing and just tests whether the process exists.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}
