#include "platform/present/SdlFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// What Windows calls a font's height: the cell from usWinAscent to usWinDescent, in font units.
struct CellMetrics {
    int unitsPerEm = 0, winAscent = 0, winDescent = 0;
};

std::uint32_t bigEndian(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[at + i];
    return v;
}

// Reads the head and OS/2 tables of a TrueType/OpenType file; false for collections, bitmap
// fonts and anything malformed, where the caller falls back to SDL_ttf's own height.
bool readCellMetrics(const std::string& file, CellMetrics& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> head(12);
    if (!in.read(reinterpret_cast<char*>(head.data()), 12))
        return false;
    const std::uint32_t version = bigEndian(head, 0, 4);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return false;
    const int tables = int(bigEndian(head, 4, 2));
    std::vector<unsigned char> dir(std::size_t(tables) * 16);
    if (!in.read(reinterpret_cast<char*>(dir.data()), std::streamsize(dir.size())))
        return false;
    auto readAt = [&](std::uint32_t offset, std::size_t length, std::vector<unsigned char>& b) {
        b.resize(length);
        in.clear();
        in.seekg(offset);
        return bool(in.read(reinterpret_cast<char*>(b.data()), std::streamsize(length)));
    };
    std::vector<unsigned char> b;
    bool haveHead = false, haveOs2 = false;
    for (int t = 0; t < tables; ++t) {
        const std::size_t rec = std::size_t(t) * 16;
        const std::uint32_t tag = bigEndian(dir, rec, 4), offset = bigEndian(dir, rec + 8, 4),
                            length = bigEndian(dir, rec + 12, 4);
        if (tag == 0x68656164 /* head */ && length >= 20 && readAt(offset, 20, b)) {
            out.unitsPerEm = int(bigEndian(b, 18, 2));
            haveHead = true;
        } else if (tag == 0x4F532F32 /* OS/2 */ && length >= 78 && readAt(offset, 78, b)) {
            out.winAscent = int(bigEndian(b, 74, 2));
            out.winDescent = int(bigEndian(b, 76, 2));
            haveOs2 = true;
        }
    }
    return haveHead && haveOs2 && out.unitsPerEm > 0 && out.winAscent + out.winDescent > 0;
}

// Point size (pixels per em at SDL_ttf's 72 dpi) whose TTF_FontHeight comes closest to height.
int pointSizeByFontHeight(TTF_Font* font, int height) {
    int best = std::max(1, height), bestError = 1 << 30;
    for (int pt = std::max(1, height * 2 / 3); pt <= height + 1; ++pt) {
        if (TTF_SetFontSize(font, pt) != 0)
            continue;
        const int error = std::abs(TTF_FontHeight(font) - height);
        if (error < bestError)
            best = pt, bestError = error;
    }
    return best;
}

} // namespace

const std::string& SdlFonts::fileForFace(const std::string& face) {
    auto known = files.find(face);
    if (known != files.end())
        return known->second;
    std::string file = match(face, true);
    if (file.empty())
        file = match("DejaVu Sans", true);
    if (file.empty())
        file = match("sans-serif", false);
    return files[face] = file;
}

const SdlFonts::SizedFont* SdlFonts::open(const std::string& face, int height, bool bold) {
    const std::string& file = fileForFace(face);
    if (file.empty() || height <= 0)
        return nullptr;
    auto key = std::make_tuple(file, height, bold);
    auto known = sized.find(key);
    if (known != sized.end())
        return known->second.font ? &known->second : nullptr;

    SizedFont& entry = sized[key]; // a failed open is remembered as a null font
    entry.file = file;
    entry.bold = bold;
    CellMetrics cell;
    const bool haveCell = readCellMetrics(file, cell);
    const int cellUnits = cell.winAscent + cell.winDescent;
    int pt = haveCell ? int(std::lround(double(height) * cell.unitsPerEm / cellUnits)) : height;
    entry.font = TTF_OpenFont(file.c_str(), std::max(1, pt));
    if (!entry.font)
        return nullptr;
    if (!haveCell)
        pt = pointSizeByFontHeight(entry.font, height);
    TTF_SetFontSize(entry.font, std::max(1, pt));
    // Wine's Tahoma carries no bold outlines of its own; SDL_ttf's emboldening looks right.
    if (bold)
        TTF_SetFontStyle(entry.font, TTF_STYLE_BOLD);
    entry.pointSize = std::max(1, pt);
    // SDL_ttf puts the baseline TTF_FontAscent below a rendered text's top; Windows puts it
    // usWinAscent (scaled to the whole-pixel size, as Windows rounds it) below the cell top.
    const int baseline = haveCell
                             ? int(std::lround(double(cell.winAscent) * entry.pointSize / cell.unitsPerEm))
                             : TTF_FontAscent(entry.font);
    entry.topOffset = baseline - TTF_FontAscent(entry.font);
    return &entry;
}

SdlFonts::ResizableFont* SdlFonts::resizable(const SizedFont& from) {
    auto key = std::make_pair(from.file, from.bold);
    auto known = resizables.find(key);
    if (known != resizables.end())
        return known->second.font ? &known->second : nullptr;
    ResizableFont& entry = resizables[key]; // a failed open is remembered as a null font
    entry.font = TTF_OpenFont(from.file.c_str(), from.pointSize);
    if (!entry.font)
        return nullptr;
    if (from.bold)
        TTF_SetFontStyle(entry.font, TTF_STYLE_BOLD);
    return &entry;
}

bool SdlFonts::ResizableFont::resize(unsigned horizontalDots, unsigned verticalDots) {
    if (horizontalDots == horizontal && verticalDots == vertical)
        return true;
    if (TTF_SetFontSizeDPI(font, 1, horizontalDots, verticalDots) != 0) {
        horizontal = vertical = 0;
        return false;
    }
    horizontal = horizontalDots;
    vertical = verticalDots;
    return true;
}
