// The operating system's file calls the game's saves and reads are built from, one meaning on
// every platform: binary always, never blocking on something that is not a regular file, errors
// in errno. Implemented once per system (SystemFilesPosix.cpp, SystemFilesWindows.cpp, chosen by
// CMake); nothing above this header names a system header. No SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

enum class FileAccess { Read, Write, ReadWrite };

// Whether folders may be links to other folders here. Where they cannot (Windows without the
// privilege to make them), the game's data is read from where it lies instead (DataRoot).
extern const bool kFolderLinks;

// Opens path only if it is a regular file, without ever waiting (a pipe under the name would block
// a plain open). -1 with errno set otherwise (EINVAL for something that is not a regular file);
// without followLinks a link under the name is refused (ELOOP) where the system has links.
int openRegularFile(const std::filesystem::path& path, FileAccess access, bool followLinks = true);
// Creates path for writing, truncated; exclusive refuses an existing name (EEXIST) and never
// follows a link. mode is the new file's permissions where the system has them. -1 with errno.
int createFile(const std::filesystem::path& path, unsigned mode, bool exclusive);
// Up to size bytes, retrying interrupted reads: the count, 0 at the end, negative on error.
long readFile(int fd, void* buffer, std::size_t size);
// Writes size bytes at offset, retrying short and interrupted writes; false on any error.
bool writeAllAt(int fd, const void* data, std::size_t size, std::int64_t offset);
bool truncateFile(int fd, std::int64_t size);
// Flushes the file's bytes to the disk (fsync, FlushFileBuffers).
bool flushFile(int fd);
bool closeFile(int fd);
// Gives fd the permissions of the file at from, when from exists; nothing where files inherit
// their folder's (Windows).
void copyPermissions(int fd, const std::filesystem::path& from);
// True when only the user who owns it may read the file at fd. Windows keeps no such bits: there
// the per-user folder's own protection (only the user, SYSTEM and Administrators) is what guards it.
bool isPrivateFile(int fd);
bool removeFile(const std::filesystem::path& path);

// Puts from in to's place in one step, replacing a file there; errno on failure.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives the file at from the name to only when nothing is there yet (EEXIST otherwise); from
// keeps its own name on POSIX (a hard link), so the caller removes it.
bool placeFileIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes a rename in the folder holding path (the working folder for a bare name) survive a power
// cut, where the system needs telling; a failure changes nothing already done, so it is not reported.
void syncFolderOf(const std::filesystem::path& path);
// Creates each missing folder of path, readable by the user alone where the system says so by
// mode bits (0700, as the XDG base directory rules ask for folders made on the user's behalf).
// False, with reason, when one cannot be made or path is not a folder.
bool makePrivateFolders(const std::filesystem::path& path, std::string& reason);

// Makes a new, empty folder of the user's own under the system's temporary folder; false when
// none can be made.
bool makeTemporaryFolder(const std::string& prefix, std::filesystem::path& made);

long currentProcessId();
// True only when no process pid runs any more (a staged file it left is then ours to remove).
bool processIsGone(long pid);
