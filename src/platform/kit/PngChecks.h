// PngChecks: what every PNG must pass before a decoder sees it, the one rule behind the desktop's
// SDL_image loader and the browser's stb_image one, so both refuse the same files. Plain
// arithmetic on bytes in memory: no SDL, no file access.
#pragma once

#include <cstddef>
#include <cstdint>

// The largest image decoded: 16384 pixels on a side and 64 megapixels (16384 x 4096) in all,
// about 256 MB of pixels. Far beyond any game image; a forged header beyond them is refused
// before the decoder allocates (and zeroes) a surface of gigabytes.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(16384) * 4096;

// Whether an image of the declared width and height may be decoded (zero sides may not).
bool imageSizeAllowed(std::uint32_t width, std::uint32_t height);

// Whether size bytes at data may go to a decoder: the PNG signature, IHDR as the first chunk
// with a size imageSizeAllowed takes, and every chunk whole, one after another, up to an IEND
// inside the bytes. The decoders need all three: SDL_image and stb_image both allocate the
// declared surface before reading a pixel, and past the end of its input libpng reads its stale
// buffer again, churning for up to a minute on a chunk that claims more bytes than the file
// holds, and for ever on a file that stops without IEND.
bool pngChecksPass(const std::uint8_t* data, std::size_t size);
