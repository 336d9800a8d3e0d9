// StbPngDecoder: the PNG decoding of the browser build, on stb_image, where SDL_image does not
// exist. It refuses what the desktop's loader refuses, by the same PngChecks, before decoding,
// and gives the same B,G,R,A bytes for the game's images: a native test holds it to SDL_image,
// image by image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes size bytes at data into width x height B,G,R,A pixels, rows from the top, no padding.
// False, with nothing written, for a truncated, oversized or non-PNG file.
bool decodePngWithStb(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
                      int& width, int& height);
