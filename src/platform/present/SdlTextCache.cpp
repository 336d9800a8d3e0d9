#include "platform/present/SdlTextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Next code point of UTF-8 text at i (advancing i); malformed bytes come back one by one.
Uint32 nextCodePoint(const std::string& text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    Uint32 cp = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
    for (int k = 0; k < extra && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    return cp;
}

// Sizes are asked of SDL_ttf as one point at a resolution of 72 times the pixels per em, so that
// whole dots per inch give the size in steps of a 72nd of a pixel.
unsigned dotsFor(double pixelsPerEm) {
    return unsigned(std::max(1L, std::lround(pixelsPerEm * 72)));
}

int widthAtCurrentSize(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : -1;
}

// Sizes font at pixelsPerEm vertically and at whatever horizontal size brings text's width
// closest to width. Hinting widens small glyphs (by up to a tenth at the buffer's sizes) and
// large ones hardly at all, so the same em both ways would draw the text narrower than the
// buffer-size text it stands for. Hinted widths move in steps, hence a few tries, the best kept;
// the first from the last fitting's proportion, which a text that changes (a score) keeps.
bool fitWidth(SdlFonts::ResizableFont& font, const std::string& text, double pixelsPerEm, int width) {
    const unsigned vertical = dotsFor(pixelsPerEm);
    unsigned horizontal = unsigned(std::max(1L, std::lround(vertical * font.widthRatio))), best = horizontal;
    int bestError = 1 << 30;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!font.resize(horizontal, vertical))
            return false;
        const int w = widthAtCurrentSize(font.font, text);
        if (w <= 0)
            return false;
        if (std::abs(w - width) < bestError)
            best = horizontal, bestError = std::abs(w - width);
        if (w == width)
            break;
        const unsigned next = unsigned(std::max(1L, std::lround(double(horizontal) * width / w)));
        if (next == horizontal)
            break;
        horizontal = next;
    }
    font.widthRatio = double(best) / vertical;
    return font.resize(best, vertical);
}

// Rows from..from+count of source into target at row to, where both are ARGB8888 and as wide.
void copyRows(const SDL_Surface* source, int from, SDL_Surface* target, int to, int count) {
    for (int r = 0; r < count; ++r) {
        const int sy = from + r, ty = to + r;
        if (sy < 0 || sy >= source->h || ty < 0 || ty >= target->h)
            continue;
        std::memcpy(static_cast<std::uint8_t*>(target->pixels) + std::size_t(ty) * target->pitch,
                    static_cast<const std::uint8_t*>(source->pixels) + std::size_t(sy) * source->pitch,
                    std::size_t(target->w) * 4);
    }
}

// drawn (freed here) as an image of exactly width x height with its baseline row on baselineRow:
// stretched by what fitting left over (a pixel or a few), its rows moved to the baseline, and
// the rest clear in the text's colour rgb, as SDL_ttf clears its own images, so edges blend to it.
SDL_Surface* intoBox(SDL_Surface* drawn, int drawnBaselineRow, int width, int height, int baselineRow,
                     Uint32 rgb) {
    if (drawn->w != width) {
        SDL_Surface* stretched =
            SDL_CreateRGBSurfaceWithFormat(0, width, drawn->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!stretched || SDL_SoftStretchLinear(drawn, nullptr, stretched, nullptr) != 0) {
            SDL_FreeSurface(stretched);
            SDL_FreeSurface(drawn);
            return nullptr;
        }
        SDL_FreeSurface(drawn);
        drawn = stretched;
    }
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (image) {
        SDL_FillRect(image, nullptr, rgb);
        copyRows(drawn, drawnBaselineRow - baselineRow, image, 0, height);
    }
    SDL_FreeSurface(drawn);
    return image;
}

} // namespace

std::string SdlTextCache::keyOf(const std::string& fontKey, std::uint32_t argb, const std::string& text) {
    std::string key;
    key.reserve(fontKey.size() + text.size() + 10);
    key.append(fontKey).push_back('\x1f');
    key.append(reinterpret_cast<const char*>(&argb), sizeof argb).push_back('\x1f');
    key.append(text);
    return key;
}

int SdlTextCache::baselineShift(TTF_Font* font, const std::string& text) {
    // SDL_ttf lays the line out from each glyph's top bearing; the glyph metrics give the same
    // whole pixels (checked against rendered images for every Latin-1 and Latin Extended-A glyph).
    int highest = TTF_FontAscent(font);
    for (std::size_t i = 0; i < text.size();) {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics32(font, nextCodePoint(text, i), &minX, &maxX, &minY, &maxY, &advance) == 0)
            highest = std::max(highest, maxY);
    }
    return highest - TTF_FontAscent(font);
}

const SdlTextCache::Entry* SdlTextCache::get(SDL_Renderer* renderer, TTF_Font* font,
                                             const std::string& fontKey, std::uint32_t argb,
                                             const std::string& text) {
    if (text.empty() || !font)
        return nullptr; // SDL_ttf returns no surface for ""
    const std::string key = keyOf(fontKey, argb, text);
    auto known = entries.find(key);
    if (known != entries.end()) {
        known->second.lastUsed = frame;
        return &known->second;
    }
    const SDL_Color colour = {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!surface)
        return nullptr;
    Entry entry;
    entry.width = entry.bufferWidth = surface->w;
    entry.height = entry.bufferHeight = surface->h;
    entry.baselineShift = baselineShift(font, text);
    return keep(key, entry, surface, renderer, argb);
}

const SdlTextCache::Entry* SdlTextCache::getScaled(SDL_Renderer* renderer, const SdlFonts::SizedFont& sized,
                                                   SdlFonts::ResizableFont* resizable,
                                                   const std::string& fontKey, std::uint32_t argb,
                                                   const std::string& text, int bufferWidth, int bufferHeight,
                                                   int pictureWidth, int pictureHeight) {
    if (text.empty() || !sized.font || !resizable || !resizable->font)
        return nullptr;
    if (bufferWidth <= 0 || bufferHeight <= 0)
        return nullptr;
    const std::string key =
        keyOf(fontKey + '@' + std::to_string(pictureWidth) + 'x' + std::to_string(pictureHeight), argb, text);
    auto known = entries.find(key);
    if (known != entries.end()) {
        known->second.lastUsed = frame;
        return &known->second;
    }
    // The buffer-size image's box and baseline, which the enlarged one must fill exactly.
    int w1 = 0, h1 = 0;
    if (TTF_SizeUTF8(sized.font, text.c_str(), &w1, &h1) != 0 || w1 <= 0 || h1 <= 0)
        return nullptr;
    const double scaleX = double(pictureWidth) / bufferWidth, scaleY = double(pictureHeight) / bufferHeight;
    const int shift1 = baselineShift(sized.font, text);
    const int width = int(std::lround(w1 * scaleX)), height = int(std::lround(h1 * scaleY));
    const int baselineRow = int(std::lround((shift1 + TTF_FontAscent(sized.font)) * scaleY));

    if (!fitWidth(*resizable, text, sized.pointSize * scaleY, width))
        return nullptr;
    const SDL_Color colour = {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(resizable->font, text.c_str(), colour);
    if (!drawn)
        return nullptr;
    const int drawnBaselineRow = baselineShift(resizable->font, text) + TTF_FontAscent(resizable->font);
    SDL_Surface* image = intoBox(drawn, drawnBaselineRow, width, height, baselineRow, argb & 0xFFFFFFu);
    if (!image)
        return nullptr;

    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.bufferWidth = w1;
    entry.bufferHeight = h1;
    entry.baselineShift = shift1;
    entry.pictureWidth = pictureWidth;
    entry.pictureHeight = pictureHeight;
    return keep(key, entry, image, renderer, argb);
}

const SdlTextCache::Entry* SdlTextCache::keep(const std::string& key, Entry entry, SDL_Surface* surface,
                                              SDL_Renderer* renderer, std::uint32_t argb) {
    entry.lastUsed = frame;
    if (!renderer) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(surface, Uint8(argb >> 24));
        entry.surface = surface;
        return &(entries[key] = entry);
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!entry.texture)
        return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(entry.texture, Uint8(argb >> 24));
    // Drawn at another size (a buffer-size text reduced, or an enlarged one in the moment a resize
    // is taken in), smooth scaling keeps the strokes even.
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    return &(entries[key] = entry);
}

void SdlTextCache::endFrame() {
    ++frame;
    if (frame % 60 != 0)
        return; // a sweep now and then is enough
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlTextCache::clear() {
    for (auto& entry : entries)
        release(entry.second);
    entries.clear();
}

void SdlTextCache::release(Entry& entry) {
    if (entry.texture)
        SDL_DestroyTexture(entry.texture);
    if (entry.surface)
        SDL_FreeSurface(entry.surface);
    entry.texture = nullptr;
    entry.surface = nullptr;
}
