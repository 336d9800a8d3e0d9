/*
 * Builds the player's config and data folder paths from the environment, falling back to the home
 * folder and finally to an empty path. It only composes paths and creates nothing on disk.
 */
#include "settings/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string home() {
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* value = std::getenv("HOME"); value && *value)
        return value;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "";
}

fs::path kavorynFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && *value && fs::path(value).is_absolute())
        return fs::path(value) / "kavoryn";
    const std::string base = home();
    if (!base.empty() && fs::path(base).is_absolute())
        return fs::path(base) / underHome / "kavoryn";
    return {};
}

} // namespace

fs::path kavorynConfigFolder() {
    return kavorynFolder("XDG_CONFIG_HOME", ".config");
}
fs::path kavorynDataFolder() {
    return kavorynFolder("XDG_DATA_HOME", ".local/share");
}
