/*
 * Keeps rendered text as SDL textures, so that drawing the same text again in the same font and
 * colour skips the rasterising. get stamps an entry with the current frame number, and endFrame
 * advances that number and drops entries left unused too long. The cache owns the textures, so a
 * returned entry must not be kept past a sweep or clear.
 */
#include "platform/SdlTextCache.h"

const SdlTextCache::Entry* SdlTextCache::get(SDL_Renderer* renderer, TTF_Font* font, const std::string& fontKey,
                                             std::uint32_t argb, const std::string& text) {
    if (text.empty() || !font || !renderer) return nullptr; // SDL_ttf returns no surface for ""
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
    // The text is rendered opaque and its alpha set on the texture: 0x80FF0000 gives the colour
    // 255, 0, 0 and an alpha of 128.
    const SDL_Color colour = {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!surface) return nullptr;
    Entry entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    entry.lastUsed = frame;
    SDL_FreeSurface(surface);
    // A failure is not cached, so the next call tries again.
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
        // With a sweep each 60 frames, an entry can stay up to 59 frames after it becomes due.
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlTextCache::clear() {
    // Must run while the renderer exists: destroying a renderer frees its textures too.
    for (auto& entry : entries) SDL_DestroyTexture(entry.second.texture);
    entries.clear();
}
