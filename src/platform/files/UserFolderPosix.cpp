/*
 * Gathers, on a POSIX system, the folders and home paths that UserFolder chooses from.
 * fromEnvironment() only collects, leaving prepare() to test the installed folders in order;
 * perUserFolder() works from the stored strings rather than the environment, so a hand-filled
 * Places behaves the same way.
 */
#include "platform/files/UserFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

#ifndef KAVORYN_DATA_FROM_BINDIR
#define KAVORYN_DATA_FROM_BINDIR "../share/kavoryn"
#endif
#ifndef KAVORYN_INSTALLED_DATA
#define KAVORYN_INSTALLED_DATA "/usr/local/share/kavoryn"
#endif

namespace {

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
    // With the default macro, /opt/k/bin/kavoryn yields /opt/k/share/kavoryn; when the link cannot
    // be read, only the fixed folder is tried.
    if (!ec)
        places.installed.push_back((binary.parent_path() / KAVORYN_DATA_FROM_BINDIR).lexically_normal());
    places.installed.push_back(KAVORYN_INSTALLED_DATA);
    places.xdgDataHome = environment("XDG_DATA_HOME");
    places.home = environment("HOME");
    // An unset and an empty HOME look alike here, and both fall back to the password entry.
    if (places.home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            places.home = entry->pw_dir;
    }
    return places;
}

fs::path UserFolder::perUserFolder() const {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (!places.xdgDataHome.empty() && fs::path(places.xdgDataHome).is_absolute())
        return fs::path(places.xdgDataHome) / "kavoryn";
    if (!places.home.empty() && fs::path(places.home).is_absolute())
        return fs::path(places.home) / ".local" / "share" / "kavoryn";
    return {};
}
