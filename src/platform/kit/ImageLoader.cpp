#include "platform/kit/ImageLoader.h"

#include "platform/files/DataRoot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace {

// Decodes a PNG that has passed pngChecksPass.
bool decodePng(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
               int& width, int& height) {
    // IMG_LoadTyped_RW detects the format from the bytes whatever type it is told, so only
    // IMG_LoadPNG_RW, after the checks' signature, keeps a BMP or JPEG named .png out.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw)
        return false;
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded)
        return false;
    // ARGB8888 is B,G,R,A in memory on little-endian: the screen's byte order.
    SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!bgra)
        return false;
    const int w = bgra->w, h = bgra->h;
    if (w <= 0 || h <= 0) {
        SDL_FreeSurface(bgra);
        return false;
    }
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(w) * h * 4]);
    SDL_LockSurface(bgra);
    // Surface rows may be padded (pitch); the game's images never are.
    for (int row = 0; row < h; ++row)
        std::memcpy(out.get() + std::size_t(row) * w * 4,
                    static_cast<const std::uint8_t*>(bgra->pixels) + std::size_t(row) * bgra->pitch,
                    std::size_t(w) * 4);
    SDL_UnlockSurface(bgra);
    SDL_FreeSurface(bgra);
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}

} // namespace

bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    // Read whole first, so the checks can walk the chunks before the decoder starts (a game image
    // is a few hundred kB); through SDL so that a UTF-8 path opens on Windows too. The size is
    // asked first: a folder opens, and claims a length no file has.
    SDL_RWops* file = SDL_RWFromFile(dataFile(path).c_str(), "rb");
    if (!file)
        return false;
    const Sint64 size = SDL_RWsize(file);
    std::unique_ptr<std::uint8_t[]> bytes;
    bool read = size > 0 && size <= INT_MAX;
    if (read) {
        bytes.reset(new std::uint8_t[std::size_t(size)]);
        read = SDL_RWread(file, bytes.get(), 1, std::size_t(size)) == std::size_t(size);
    }
    SDL_RWclose(file);
    return read && loadPngBytes(bytes.get(), std::size_t(size), pixels, width, height);
}

bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
                  int& width, int& height) {
    if (size > std::size_t(INT_MAX) || !pngChecksPass(data, size))
        return false;
    return decodePng(data, size, pixels, width, height);
}
