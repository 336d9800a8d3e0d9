#include "platform/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    // IMG_LoadTyped_RW detects the format from the bytes whatever type it is told, so a BMP or
    // JPEG named .png would load; the signature check refuses everything but a PNG.
    SDL_Surface* loaded = IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
    SDL_RWclose(rw);
    if (!loaded) return false;
    // ARGB8888 is B,G,R,A in memory on little-endian: the screen's byte order.
    SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!bgra) return false;
    const int w = bgra->w, h = bgra->h;
    if (w <= 0 || h <= 0) {
        SDL_FreeSurface(bgra);
        return false;
    }
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(w) * h * 4]);
    SDL_LockSurface(bgra);
    // Surface rows may be padded (pitch); the game's images never are.
    for (int row = 0; row < h; ++row)
        std::memcpy(out.get() + std::size_t(row) * w * 4, static_cast<const std::uint8_t*>(bgra->pixels) + std::size_t(row) * bgra->pitch,
                    std::size_t(w) * 4);
    SDL_UnlockSurface(bgra);
    SDL_FreeSurface(bgra);
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}
