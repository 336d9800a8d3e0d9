/*
 * Swaps the process's working folder for a temporary one in the constructor and swaps it back in
 * the destructor. A non-empty scratch path is the mark that there is something to undo, so a
 * failed preparation clears it. The working folder and the data root are process-wide, so other
 * code sees the change while the object lives.
 */
#include "replay/PlaybackFolder.h"

#include "platform/files/DataRoot.h"
#include "platform/files/SystemFiles.h"

namespace fs = std::filesystem;

PlaybackFolder::PlaybackFolder(const std::string& dataFolder) {
    std::error_code e;
    previous = fs::current_path(e);
    // Made absolute before the working folder changes: a relative link target would be looked up
    // from inside the scratch folder.
    const fs::path data = !dataFolder.empty()   ? fs::absolute(dataFolder, e)
                          : !dataRoot().empty() ? dataRoot()
                                                : previous;
    if (e || !fs::is_directory(data / "images", e) || !fs::is_directory(data / "sounds", e)) {
        error = dataFolder.empty()
                    ? "the working folder has no images/ and sounds/ (run from the game's data folder)"
                    : "the game data folder has no images/ and sounds/";
        return;
    }
    if (!makeTemporaryFolder("kavoryn-replay-", scratch)) {
        error = "cannot make a temporary folder to play in";
        return;
    }
    if (kFolderLinks) {
        fs::create_directory_symlink(data / "images", scratch / "images", e);
        if (!e)
            fs::create_directory_symlink(data / "sounds", scratch / "sounds", e);
    }
    if (!e)
        fs::current_path(scratch, e);
    if (e) {
        error = "cannot prepare " + scratch.string() + ": " + e.message();
        fs::remove_all(scratch, e);
        scratch.clear();
        return;
    }
    // Where folders cannot be links, the loaders read the data where it lies.
    previousRoot = dataRoot();
    if (!kFolderLinks)
        setDataRoot(data);
}

// Leaves the scratch folder before deleting it, as some systems refuse to remove a current folder.
PlaybackFolder::~PlaybackFolder() {
    if (scratch.empty())
        return;
    std::error_code ignored;
    fs::current_path(previous, ignored);
    setDataRoot(previousRoot);
    fs::remove_all(scratch, ignored); // removes the links, never what they point at
}
