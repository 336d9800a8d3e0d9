/*
 * Looks fonts up in a fontconfig configuration of its own: the constructor loads it, match asks it
 * for one file path, and the destructor frees it along with the opened fonts.
 */
#include "platform/present/SdlFonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace {

// Wine installs its Tahoma here, where fontconfig does not look by itself.
const char* const kWineFontDir = "/usr/share/wine/fonts";

} // namespace

SdlFonts::SdlFonts() {
    FcConfig* fonts = FcInitLoadConfigAndFonts();
    if (fonts)
        FcConfigAppFontAddDir(fonts, reinterpret_cast<const FcChar8*>(kWineFontDir));
    config = fonts;
}

SdlFonts::~SdlFonts() {
    for (auto& entry : sized)
        TTF_CloseFont(entry.second.font);
    for (auto& entry : resizables)
        TTF_CloseFont(entry.second.font);
    if (config)
        FcConfigDestroy(static_cast<FcConfig*>(config));
}

std::string SdlFonts::match(const std::string& family, bool exactFamily) {
    // With no configuration loaded, every lookup comes back empty, as if no font were installed.
    if (!config)
        return {};
    FcConfig* fonts = static_cast<FcConfig*>(config);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have run: the first applies the configuration's
    // aliases, the second fills in defaults.
    FcConfigSubstitute(fonts, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(fonts, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return {};
    // fontconfig always answers with something; only its family names say whether it is the face.
    bool familyMatches = !exactFamily;
    FcChar8* name = nullptr;
    // A font can carry several family names, localised ones for instance, so each is tried,
    // ignoring case. Without exactFamily the loop is skipped and the nearest font is taken.
    for (int i = 0; !familyMatches && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyMatches = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    FcChar8* file = nullptr;
    std::string path;
    if (familyMatches && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    // name and file point into found, so the path has to be copied out before this.
    FcPatternDestroy(found);
    return path;
}
