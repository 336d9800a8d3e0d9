// The steps every crash-safe save here shares (the score files, the replays, the settings and the
// player's key): writing all of a buffer however the kernel splits it, making a rename in a folder
// survive a power cut, and making the folders on the user's behalf. POSIX only; no SDL.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <sys/types.h>

// Writes size bytes at offset, retrying short and interrupted writes; false on any error.
bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset);
// fsync of the folder holding path (the working folder for a bare name); a failure changes
// nothing already done, so it is not reported.
void syncFolderOf(const std::string& path);
// Creates each missing folder of path with mode 0700, as the XDG base directory rules ask for
// folders made on the user's behalf. False, with reason, when one cannot be made or path is not
// a folder.
bool makePrivateFolders(const std::filesystem::path& path, std::string& reason);
