// SdlFonts: finds a face by name (through fontconfig, SdlFontsFontconfig.cpp; in the Windows Fonts
// folder, SdlFontsWindows.cpp) and opens it so that its cell (ascent plus
// descent, the way Windows measures a font's height) is the height asked for. Owned by SdlKit,
// which keeps TTF initialised for as long as this lives; every opened size is kept for reuse.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

class SdlFonts {
public:
    struct SizedFont {
        TTF_Font* font = nullptr; // owned by SdlFonts
        int pointSize = 0;
        int topOffset = 0;        // add to the cell top to get the top row of a rendered text
    };

    SdlFonts();
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The font file for a face name: the face itself when installed (Wine's Tahoma included),
    // else DejaVu Sans, else whatever sans face fontconfig offers; empty when there is none.
    const std::string& fileForFace(const std::string& face);
    // The face at a cell height in pixels, bold or not; null when no font can be opened.
    const SizedFont* open(const std::string& face, int height, bool bold);

private:
    std::string match(const std::string& family, bool exactFamily);

    void* config = nullptr;                       // owned; fontconfig's FcConfig (the system fonts plus Wine's folder)
    std::map<std::string, std::string> files;     // face name -> font file ("" when none)
    std::map<std::tuple<std::string, int, bool>, SizedFont> sized; // (file, height, bold)
};
