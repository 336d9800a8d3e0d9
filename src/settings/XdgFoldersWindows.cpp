#include "settings/XdgFolders.h"

// windows.h first: shlobj.h needs its types.
#include <windows.h>

#include <shlobj.h>

namespace fs = std::filesystem;

namespace {

// %LOCALAPPDATA%\Kavoryn: the player's own, never roaming, never the install folder.
fs::path kavorynFolder() {
    PWSTR folder = nullptr;
    fs::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder)))
        path = fs::path(folder) / "Kavoryn";
    CoTaskMemFree(folder);
    return path;
}

} // namespace

fs::path kavorynConfigFolder() {
    return kavorynFolder();
}
fs::path kavorynDataFolder() {
    return kavorynFolder();
}
