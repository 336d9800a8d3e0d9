// SdlFonts: finds a face by name (through fontconfig, SdlFontsFontconfig.cpp; in the Windows Fonts
// folder, SdlFontsWindows.cpp) and opens it so that its cell (ascent plus
// descent, the way Windows measures a font's height) is the height asked for. Owned by SdlKit,
// which keeps TTF initialised for as long as this lives; every opened size is kept for reuse.
// Beside the sized fonts, one handle per face and style that whoever rasterises at a window's own
// scale resizes at will (SdlTextCache does, text by text).
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

class SdlFonts {
  public:
    struct SizedFont {
        TTF_Font* font = nullptr; // owned by SdlFonts
        int pointSize = 0;
        int topOffset = 0; // add to the cell top to get the top row of a rendered text
        std::string file;  // the face's font file
        bool bold = false;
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
    // A second handle on a face and style, sized at will in dots per inch at one point (so whole
    // dots are 72nds of a pixel per em), horizontally and vertically apart.
    struct ResizableFont {
        TTF_Font* font = nullptr;              // owned by SdlFonts
        unsigned horizontal = 0, vertical = 0; // its size now
        double widthRatio = 1.0; // horizontal over vertical at the last fitting, a good first guess
        // Changing the size drops SDL_ttf's glyphs, so an unchanged size is not set again.
        bool resize(unsigned horizontalDots, unsigned verticalDots);
    };
    // The resizable handle on sized's face and style; null when the file cannot be opened again.
    ResizableFont* resizable(const SizedFont& sized);

  private:
    std::string match(const std::string& family, bool exactFamily);

    void* config = nullptr; // owned; fontconfig's FcConfig (the system fonts plus Wine's folder)
    std::map<std::string, std::string> files;                         // face name -> font file ("" when none)
    std::map<std::tuple<std::string, int, bool>, SizedFont> sized;    // (file, height, bold)
    std::map<std::pair<std::string, bool>, ResizableFont> resizables; // (file, bold)
};
