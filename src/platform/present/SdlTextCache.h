// SdlTextCache: rasterised texts, so a text drawn every frame (a score, a menu item) is rendered
// by SDL_ttf once: as textures of the presenter's renderer, or as surfaces where the presenter
// blends them itself. Owned by SdlKit; images are freed here. Entries not drawn for a while are
// evicted, so changing texts do not pile up. A text shown enlarged is rasterised again at the
// picture's own scale, once per picture size: its image then fills exactly the enlarged box of
// the buffer-size image, so the text keeps its size and place whatever the window.
#pragma once

#include "platform/present/SdlFonts.h"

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
        // Rasterised for a picture of this size in output pixels (0 x 0: at the buffer's size).
        // Its width and height are then output pixels, for that picture's scale.
        int pictureWidth = 0, pictureHeight = 0;
        int bufferWidth = 0, bufferHeight = 0; // the buffer-size image's size, which it stands for

        bool atOutputScale() const { return pictureWidth > 0; }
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
    // The same text for a picture of bufferWidth x bufferHeight shown as pictureWidth x
    // pictureHeight output pixels (larger): rasterised with resizable (a handle on sized's face,
    // see SdlFonts::resizable) at the picture's vertical scale, fitted to the buffer-size image's
    // box times the picture's scale, its baseline on that box's baseline. Null where get would
    // give null, or when the face cannot be resized.
    const Entry* getScaled(SDL_Renderer* renderer, const SdlFonts::SizedFont& sized,
                           SdlFonts::ResizableFont* resizable, const std::string& fontKey, std::uint32_t argb,
                           const std::string& text, int bufferWidth, int bufferHeight, int pictureWidth,
                           int pictureHeight);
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
    // Keeps surface (ARGB8888, owned from now on) as the entry's image for renderer.
    const Entry* keep(const std::string& key, Entry entry, SDL_Surface* surface, SDL_Renderer* renderer,
                      std::uint32_t argb);
    static std::string keyOf(const std::string& fontKey, std::uint32_t argb, const std::string& text);

    std::unordered_map<std::string, Entry> entries; // key: font, colour and text
    long frame = 0;
};
