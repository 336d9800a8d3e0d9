// SdlFonts: finds a face by name through fontconfig and opens it so that its cell (ascent plus
// descent, the way Windows measures a font's height) is the height asked for. Owned by SdlKit,
// which keeps TTF initialised for as long as this lives; every opened size is kept for reuse.
// Beside the sized fonts, one handle per face and style that whoever rasterises at a window's own
// scale resizes at will (SdlTextCache does, text by text).
#pragma once

#include <fontconfig/fontconfig.h>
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
        int topOffset = 0;        // add to the cell top to get the top row of a rendered text
        std::string file;         // the face's font file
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
    // A second handle on sized's face and style, at no size in particular: its user sets the size
    // before every use. Null when the file cannot be opened again.
    TTF_Font* resizable(const SizedFont& sized);

private:
    std::string match(const std::string& family, bool exactFamily);

    FcConfig* config = nullptr;                   // owned; the system fonts plus Wine's folder
    std::map<std::string, std::string> files;     // face name -> font file ("" when none)
    std::map<std::tuple<std::string, int, bool>, SizedFont> sized; // (file, height, bold)
    std::map<std::pair<std::string, bool>, TTF_Font*> resizables;  // (file, bold) -> owned font
};
