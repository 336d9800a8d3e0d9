/*
 * Holds one folder for the whole process, without locking, and puts it in front of relative data
 * file names.
 */
#include "platform/files/DataRoot.h"

namespace fs = std::filesystem;

namespace {
fs::path root; // empty: the working folder
}

void setDataRoot(const fs::path& folder) {
    root = folder;
}
const fs::path& dataRoot() {
    return root;
}

std::string dataFile(const std::string& name) {
    if (root.empty())
        return name;
    const fs::path path = fs::u8path(name);
    // With root /opt/game, images/a.png becomes /opt/game/images/a.png.
    return path.is_absolute() ? name : (root / path).u8string();
}
