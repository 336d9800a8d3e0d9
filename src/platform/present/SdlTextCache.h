// SdlTextCache: rasterised texts, so a text drawn every frame (a score, a menu item) is rendered
// by SDL_ttf once: as textures of the presenter's renderer, or as surfaces where the presenter
// blends them itself. Owned by SdlKit; images are freed here. Entries not drawn for a while are
// evicted, so changing texts do not pile up.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>

class SdlTextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr; // owned; when made for a renderer
        SDL_Surface* surface = nullptr; // owned; when made for none: ARGB8888, blends with its alpha
        int width = 0, height = 0;      // pixels
        int baselineShift = 0;          // rows SDL_ttf moved the baseline down for ink above the ascent
        long lastUsed = 0;              // frame number
    };

    static constexpr long kEvictAfterFrames = 180; // about three seconds at 60 frames per second

    SdlTextCache() = default;
    ~SdlTextCache() { clear(); }
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The image of text in that font (fontKey names it) and colour 0xAARRGGBB: a texture of
    // renderer, or a surface when renderer is null. Null for an empty text or when SDL_ttf or the
    // renderer fail. One cache serves one renderer (or none) for its whole life.
    const Entry* get(SDL_Renderer* renderer, TTF_Font* font, const std::string& fontKey, std::uint32_t argb,
                     const std::string& text);
    // Called once per presented frame: evicts what has not been drawn lately.
    void endFrame();
    // Frees every image (the renderer is going away or lost its textures).
    void clear();
    std::size_t size() const { return entries.size(); }

    // How far below TTF_FontAscent SDL_ttf puts the baseline of text: it grows the image upward
    // when a glyph (an accented capital, say) reaches above the ascent.
    static int baselineShift(TTF_Font* font, const std::string& text);

private:
    static void release(Entry& entry);

    std::unordered_map<std::string, Entry> entries; // key: font, colour and text
    long frame = 0;
};
