#include "platform/files/UserFolder.h"

#include "platform/files/DataRoot.h"
#include "platform/files/SystemFiles.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFolders[] = {"images", "sounds"};

} // namespace

bool UserFolder::holdsData(const fs::path& path) {
    std::error_code ec;
    for (const char* name : kDataFolders)
        if (!fs::is_directory(path / name, ec))
            return false;
    return true;
}

bool UserFolder::prepare() {
    chosen = places.start;
    readFrom.clear();
    reason.clear();
    remark.clear();
    if (holdsData(places.start))
        return true;

    const fs::path* data = nullptr;
    for (const fs::path& candidate : places.installed)
        if (holdsData(candidate)) {
            data = &candidate;
            break;
        }
    const fs::path own = perUserFolder();
    if (!data) {
        // Data the player put into the per-user folder by hand serves as well.
        if (!own.empty() && holdsData(own)) {
            chosen = own;
            return true;
        }
        remark = "no images/ and sounds/ here, nor an installed copy";
        for (const fs::path& candidate : places.installed)
            remark += " in " + candidate.string();
        return true; // the game itself then shows which file it could not load
    }
    if (own.empty()) {
        reason = "cannot find the per-user folder: neither XDG_DATA_HOME nor HOME is an absolute path";
        return false;
    }
    if (!makePrivateFolders(own, reason))
        return false;
    const fs::path absolute = fs::absolute(*data).lexically_normal();
    // Where folders cannot be links, the loaders read the data where it lies.
    if (kFolderLinks ? !linkData(absolute) : (readFrom = absolute, false))
        return false;
    chosen = own;
    return true;
}

// images/ and sounds/ in the per-user folder become links to the installed ones. A link that
// points elsewhere (an older install) is replaced in one rename; a real folder the player put
// there is left alone.
bool UserFolder::linkData(const fs::path& data) {
    const fs::path own = perUserFolder();
    for (const char* name : kDataFolders) {
        const fs::path link = own / name, target = data / name;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(link, ec);
        if (fs::is_symlink(status) && fs::read_symlink(link, ec) == target)
            continue;
        if (fs::exists(status) && !fs::is_symlink(status)) {
            if (fs::is_directory(status))
                continue;
            reason = link.string() + " is in the way of the game's " + name + " link";
            return false;
        }
        const fs::path fresh = own / (std::string(".") + name + ".new");
        fs::remove(fresh, ec);
        fs::create_directory_symlink(target, fresh, ec);
        if (!ec)
            fs::rename(fresh, link, ec);
        if (ec) {
            reason = "cannot link " + link.string() + " to " + target.string() + ": " + ec.message();
            fs::remove(fresh, ec);
            return false;
        }
    }
    return true;
}

bool UserFolder::enter() {
    std::error_code ec;
    if (!readFrom.empty())
        setDataRoot(readFrom);
    if (chosen.empty() || chosen == places.start)
        return true;
    fs::current_path(chosen, ec);
    if (ec) {
        reason = "cannot enter " + chosen.string() + ": " + ec.message();
        return false;
    }
    return true;
}
