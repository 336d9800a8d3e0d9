// The two steps every crash-safe save here shares (the score files and the replays): writing
// all of a buffer however the kernel splits it, and making a rename in a folder survive a power
// cut. POSIX only; no SDL.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// Writes size bytes at offset, retrying short and interrupted writes; false on any error.
bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset);
// fsync of the folder holding path (the working folder for a bare name); a failure changes
// nothing already done, so it is not reported.
void syncFolderOf(const std::string& path);
