// The one crash-safe way the game writes a file: the score files, the replays, the settings, the
// player's key and the pending bests. The new bytes go into a file beside the target named for
// this process (so two copies of the game never share one), in binary, flushed to the disk, and
// are then put in the target's place in one step: a crash leaves the old file or the new one,
// never a mixture. Built on SystemFiles; no SDL.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/files/SystemFiles.h"

struct StageOptions {
    unsigned mode = 0644;        // a new file's permissions, where the system has them
    bool keepTargetMode = false; // take the replaced file's permissions instead, when it exists
    bool exclusive = false;      // refuse a staged name already there (and never follow a link)
};

// target + "." + process id + ".new": removeStaleStagedFiles (scores) knows the form.
std::filesystem::path stagedPathFor(const std::filesystem::path& target);

// Writes and flushes the staged file for target. False with errno set (and nothing left behind)
// on failure.
bool writeStagedFile(const std::filesystem::path& staged, const std::filesystem::path& target,
                     const void* data, std::size_t size, const StageOptions& options);

// Puts staged in target's place, replacing what is there, and makes the rename durable. False
// with errno set, the staged file removed, on failure.
bool commitStagedFile(const std::filesystem::path& staged, const std::filesystem::path& target);

// All three steps. False with reason ("cannot write <file>: <why>") on failure; the target is then
// as it was.
bool saveFileCrashSafe(const std::filesystem::path& target, const void* data, std::size_t size,
                       const StageOptions& options, std::string& reason);
