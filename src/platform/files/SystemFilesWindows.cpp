/*
 * Builds the same operations from two families of calls. Descriptors go through the C runtime,
 * which sets errno itself; moves go through Win32, whose error codes failed and errnoOf turn into
 * errno. Files are opened in binary, so line ends are not translated, and as non-inheritable, so
 * child processes do not hold them open. Permission bits have no counterpart here, so the mode
 * arguments are ignored and copyPermissions does nothing.
 */
#include "platform/files/SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace fs = std::filesystem;

// Making a folder link needs a privilege players seldom have.
const bool kFolderLinks = false;

namespace {

// Codes not listed become EIO, so a failure does not leave errno at 0.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// Returns false so that callers can write "call || failed()". It must run straight after the
// failing call, before another Win32 call replaces the error code.
bool failed() {
    errno = errnoOf(GetLastError());
    return false;
}

} // namespace

int openRegularFile(const fs::path& path, FileAccess access, bool) {
    const int how = access == FileAccess::Read    ? _O_RDONLY
                    : access == FileAccess::Write ? _O_WRONLY
                                                  : _O_RDWR;
    const int fd = ::_wopen(path.c_str(), how | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return -1;
    struct _stat64 info {};
    // The name may open something other than a file: NUL, for one, opens as a character device and
    // is refused here.
    if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int createFile(const fs::path& path, unsigned, bool exclusive) {
    const int flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT | (exclusive ? _O_EXCL : 0);
    // Without _S_IWRITE the new file would be marked read-only.
    return ::_wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}

long readFile(int fd, void* buffer, std::size_t size) {
    // _read takes a 32-bit count and rejects one above INT_MAX, so a call reads at most 0x40000000
    // bytes (1 GiB). A caller wanting more gets a short count and has to read on.
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
    return long(::_read(fd, buffer, chunk));
}

// No pwrite: seek, then write. Every caller writes a descriptor of its own.
bool writeAllAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) != offset)
        return false;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t left = size - done;
        // The same 1 GiB limit per call: 2.5 GiB goes out as 1, 1 and 0.5 GiB when each write is
        // complete.
        const int n = ::_write(fd, bytes + done, left > 0x40000000u ? 0x40000000u : unsigned(left));
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool truncateFile(int fd, std::int64_t size) {
    return ::_chsize_s(fd, size) == 0;
}
bool flushFile(int fd) {
    return ::_commit(fd) == 0;
}
bool closeFile(int fd) {
    return ::_close(fd) == 0;
}
void copyPermissions(int, const fs::path&) {}
bool isPrivateFile(int) {
    return true;
}
bool removeFile(const fs::path& path) {
    return ::_wunlink(path.c_str()) == 0;
}

// rename() will not replace an existing file here; MoveFileEx does, and WRITE_THROUGH returns
// only once the move is on the disk.
bool replaceFile(const fs::path& from, const fs::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           failed();
}

bool placeFileIfAbsent(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING a file already at to makes the move fail, and failed
    // reports that as EEXIST. After a success from is gone, unlike with the hard link on POSIX.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) || failed();
}

// MOVEFILE_WRITE_THROUGH already made the move durable.
void syncFolderOf(const fs::path&) {}

// New folders inherit their parent's protection: under %LOCALAPPDATA% that is the user's alone
// (with SYSTEM and Administrators), which is what 0700 asks for on POSIX.
bool makePrivateFolders(const fs::path& path, std::string& reason) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // ec is tested rather than the result, because create_directories also returns false when the
    // folders were already there.
    if (ec) {
        reason = "cannot create " + path.u8string() + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(path, ec)) {
        reason = path.u8string() + " is not a folder";
        return false;
    }
    return true;
}

bool makeTemporaryFolder(const std::string& prefix, fs::path& made) {
    std::error_code e;
    const fs::path temp = fs::temp_directory_path(e);
    if (e)
        return false;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The process id goes into the upper half, so two processes that read the same counter value
    // still start from different seeds.
    unsigned long long seed =
        (unsigned long long)now.QuadPart ^ ((unsigned long long)GetCurrentProcessId() << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        char suffix[9];
        // The upper 32 bits are used because the low bits of such a multiply-and-add sequence
        // repeat in short cycles. Padded to eight hex digits, 0xbeef becomes 0000beef, which with
        // the terminator fills suffix exactly.
        std::snprintf(suffix, sizeof suffix, "%08llx", (seed >> 32) & 0xffffffffull);
        const fs::path candidate = temp / (prefix + suffix);
        // False without an error means that the folder already exists. It may be another
        // process's, so the next round tries a new suffix; a real error ends the search at once.
        if (fs::create_directory(candidate, e)) {
            made = candidate;
            return true;
        }
        if (e)
            return false;
    }
    return false;
}

long currentProcessId() {
    return long(GetCurrentProcessId());
}

bool processIsGone(long pid) {
    // SYNCHRONIZE is the one right the wait below needs. If opening fails for another reason, such
    // as denied access, the process counts as still running.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process id
    // An ended process can still be opened while someone holds a handle to it, so a successful
    // open does not prove that it runs. Its handle is signalled once it has ended, and the zero
    // timeout tests that without waiting.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}
