// DataRoot: where the game's images/ and sounds/ are read from when they cannot be linked into the
// working folder (Windows: the folder beside the exe or the install folder, while the working
// folder is the per-user one). Empty, the usual case, means the working folder itself. Set once by
// the program's entry (or a playback folder) before the kit loads anything; read by the loaders
// on the game's thread.
#pragma once

#include <filesystem>
#include <string>

void setDataRoot(const std::filesystem::path& folder);
const std::filesystem::path& dataRoot();
// A data file's name as the loaders open it (UTF-8): relative names under the root, others as given.
std::string dataFile(const std::string& name);
