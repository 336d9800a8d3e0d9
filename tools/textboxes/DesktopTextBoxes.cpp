// DesktopTextBoxes: where the desktop's kit puts the ink of a text, so that the browser's texts
// can be held to it (tests/web/check-text-boxes.py). Reads "HEIGHT BOLD TEXT" lines on standard input and
// prints, for each, the box of the pixels SDL_ttf draws at least half covered, relative to the place the game
// asks for: "left top right bottom" (right and bottom exclusive), or "none" for no ink.
#include "platform/present/SdlFonts.h"
#include "platform/present/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The face the game asks for everywhere; SdlFonts falls back exactly as the game would.
const char* const kFace = "Tahoma";

void printBox(const SdlFonts::SizedFont& sized, const std::string& text) {
    SDL_Surface* surface = TTF_RenderUTF8_Blended(sized.font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        std::cout << "none\n";
        return;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    int left = argb->w, top = argb->h, right = -1, bottom = -1;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) < 128)
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    SDL_FreeSurface(argb);
    if (right < 0) {
        std::cout << "none\n";
        return;
    }
    // As SdlKit places the rendered text: its top row topOffset below the cell's, less the rows
    // SDL_ttf added above the ascent for this text's tallest glyph.
    const int shift = sized.topOffset - SdlTextCache::baselineShift(sized.font, text);
    std::cout << left << ' ' << top + shift << ' ' << right + 1 << ' ' << bottom + shift + 1 << '\n';
}

} // namespace

int main() {
    if (TTF_Init() != 0) {
        std::cerr << "SDL_ttf did not start: " << TTF_GetError() << '\n';
        return 2;
    }
    int status = 0;
    {
        SdlFonts fonts;
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream fields(line);
            int height = 0, bold = 0;
            if (!(fields >> height >> bold))
                continue;
            std::string text;
            std::getline(fields >> std::ws, text);
            const SdlFonts::SizedFont* sized = fonts.open(kFace, height, bold != 0);
            if (!sized) {
                std::cerr << "no font for " << kFace << " at " << height << '\n';
                status = 1;
                std::cout << "none\n";
                continue;
            }
            printBox(*sized, text);
        }
    }
    TTF_Quit();
    return status;
}
