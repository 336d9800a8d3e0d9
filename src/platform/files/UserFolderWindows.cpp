/*
 * Supplies UserFolder's places on Windows, taking installed data from around the executable and
 * the per-user base from the local application data folder. That base travels through Places as
 * UTF-8 text and perUserFolder() turns it back into a path, so the two conversions must stay
 * matched.
 */
#include "platform/files/UserFolder.h"

// windows.h first: shlobj.h needs its types.
#include <windows.h>

#include <shlobj.h>

namespace fs = std::filesystem;

namespace {

fs::path exeFolder() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD got = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (got == 0)
            return {};
        // A result equal to the buffer size means the name was cut, so it is fetched again at
        // double the length.
        if (got < name.size())
            return fs::path(name.substr(0, got)).parent_path();
        name.resize(name.size() * 2);
    }
}

fs::path localAppData() {
    PWSTR folder = nullptr;
    fs::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder)))
        path = folder;
    // Needed on failure too; freeing null does nothing.
    CoTaskMemFree(folder);
    return path;
}

} // namespace

UserFolder::Places UserFolder::fromEnvironment() {
    Places places;
    std::error_code ec;
    places.start = fs::current_path(ec);
    // The portable zip keeps data/ beside kavoryn.exe; the installer puts it there too.
    const fs::path exe = exeFolder();
    if (!exe.empty()) {
        places.installed.push_back(exe / "data");
        places.installed.push_back(exe);
    }
    places.xdgDataHome = localAppData().u8string();
    return places;
}

fs::path UserFolder::perUserFolder() const {
    if (places.xdgDataHome.empty())
        return {};
    const fs::path base = fs::u8path(places.xdgDataHome);
    return base.is_absolute() ? base / "Kavoryn" : fs::path();
}
