#include "platform/files/UserFolder.h"

#include "platform/files/FileWrites.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

#ifndef KAVORYN_DATA_FROM_BINDIR
#define KAVORYN_DATA_FROM_BINDIR "../share/kavoryn"
#endif
#ifndef KAVORYN_INSTALLED_DATA
#define KAVORYN_INSTALLED_DATA "/usr/local/share/kavoryn"
#endif

namespace {

const char* const kDataFolders[] = {"images", "sounds"};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}


} // namespace

UserFolder::Places UserFolder::fromEnvironment() {
    Places places;
    std::error_code ec;
    places.start = fs::current_path(ec);
    // Beside the binary first, so a tree installed under another prefix finds its own data.
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) places.installed.push_back((binary.parent_path() / KAVORYN_DATA_FROM_BINDIR).lexically_normal());
    places.installed.push_back(KAVORYN_INSTALLED_DATA);
    places.xdgDataHome = environment("XDG_DATA_HOME");
    places.home = environment("HOME");
    if (places.home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) places.home = entry->pw_dir;
    }
    return places;
}

bool UserFolder::holdsData(const fs::path& path) {
    std::error_code ec;
    for (const char* name : kDataFolders)
        if (!fs::is_directory(path / name, ec)) return false;
    return true;
}

fs::path UserFolder::perUserFolder() const {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (!places.xdgDataHome.empty() && fs::path(places.xdgDataHome).is_absolute())
        return fs::path(places.xdgDataHome) / "kavoryn";
    if (!places.home.empty() && fs::path(places.home).is_absolute())
        return fs::path(places.home) / ".local" / "share" / "kavoryn";
    return {};
}

bool UserFolder::prepare() {
    chosen = places.start;
    reason.clear();
    remark.clear();
    if (holdsData(places.start)) return true;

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
        for (const fs::path& candidate : places.installed) remark += " in " + candidate.string();
        return true; // the game itself then shows which file it could not load
    }
    if (own.empty()) {
        reason = "cannot find the per-user folder: neither XDG_DATA_HOME nor HOME is an absolute path";
        return false;
    }
    if (!makePrivateFolders(own, reason) || !linkData(fs::absolute(*data).lexically_normal())) return false;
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
        if (fs::is_symlink(status) && fs::read_symlink(link, ec) == target) continue;
        if (fs::exists(status) && !fs::is_symlink(status)) {
            if (fs::is_directory(status)) continue;
            reason = link.string() + " is in the way of the game's " + name + " link";
            return false;
        }
        const fs::path fresh = own / (std::string(".") + name + ".new");
        fs::remove(fresh, ec);
        fs::create_directory_symlink(target, fresh, ec);
        if (!ec) fs::rename(fresh, link, ec);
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
    if (chosen.empty() || chosen == places.start) return true;
    fs::current_path(chosen, ec);
    if (ec) {
        reason = "cannot enter " + chosen.string() + ": " + ec.message();
        return false;
    }
    return true;
}
