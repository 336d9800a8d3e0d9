/*
 * Resolves a family to the first of a few known file names present in the Windows Fonts folder,
 * and closes the opened fonts on destruction.
 */
#include "platform/present/SdlFonts.h"

#include <filesystem>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Windows has no fontconfig: a family is known by its files in the Fonts folder.
std::vector<const char*> filesOf(const std::string& family) {
    if (family == "Tahoma")
        return {"tahoma.ttf"};
    if (family == "DejaVu Sans")
        return {"DejaVuSans.ttf"};
    return {"tahoma.ttf", "arial.ttf", "segoeui.ttf", "DejaVuSans.ttf"};
}

fs::path fontsFolder() {
    wchar_t windows[MAX_PATH];
    // For a buffer that is too small the call returns the size needed, so MAX_PATH or more counts
    // as failure.
    const UINT got = GetWindowsDirectoryW(windows, MAX_PATH);
    return got > 0 && got < MAX_PATH ? fs::path(windows) / "Fonts" : fs::path();
}

} // namespace

SdlFonts::SdlFonts() = default;

SdlFonts::~SdlFonts() {
    for (auto& entry : sized)
        TTF_CloseFont(entry.second.font);
    for (auto& entry : resizables)
        TTF_CloseFont(entry.second.font);
}

std::string SdlFonts::match(const std::string& family, bool) {
    const fs::path folder = fontsFolder();
    if (folder.empty())
        return {};
    // With the error_code overload a failed check does not throw: it reads as no file, and the
    // next name is tried.
    std::error_code ec;
    for (const char* name : filesOf(family))
        if (fs::is_regular_file(folder / name, ec))
            return (folder / name).u8string();
    return {};
}
