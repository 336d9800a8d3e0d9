#include "platform/present/SdlTextCache.h"

#include <algorithm>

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

} // namespace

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

const SdlTextCache::Entry* SdlTextCache::get(SDL_Renderer* renderer, TTF_Font* font, const std::string& fontKey,
                                             std::uint32_t argb, const std::string& text) {
    if (text.empty() || !font) return nullptr; // SDL_ttf returns no surface for ""
    std::string key;
    key.reserve(fontKey.size() + text.size() + 10);
    key.append(fontKey).push_back('\x1f');
    key.append(reinterpret_cast<const char*>(&argb), sizeof argb).push_back('\x1f');
    key.append(text);
    auto known = entries.find(key);
    if (known != entries.end()) {
        known->second.lastUsed = frame;
        return &known->second;
    }
    const SDL_Color colour = {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!surface) return nullptr;
    Entry entry;
    entry.width = surface->w;
    entry.height = surface->h;
    entry.lastUsed = frame;
    entry.baselineShift = baselineShift(font, text);
    if (!renderer) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(surface, Uint8(argb >> 24));
        entry.surface = surface;
        return &(entries[key] = entry);
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!entry.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(entry.texture, Uint8(argb >> 24));
    // Text is rasterised at buffer size; smooth scaling keeps its strokes even in a larger window.
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    return &(entries[key] = entry);
}

void SdlTextCache::endFrame() {
    ++frame;
    if (frame % 60 != 0) return; // a sweep now and then is enough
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
    for (auto& entry : entries) release(entry.second);
    entries.clear();
}

void SdlTextCache::release(Entry& entry) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (entry.surface) SDL_FreeSurface(entry.surface);
    entry.texture = nullptr;
    entry.surface = nullptr;
}
