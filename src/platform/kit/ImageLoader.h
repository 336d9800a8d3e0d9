// The one PNG loader behind both kits, so tests read images exactly as the game does.
// An image is judged by the size its header declares before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The largest image decoded: 16384 pixels on a side and 64 megapixels (16384 x 4096) in all,
// about 256 MB of pixels. Far beyond any game image; a forged header beyond them is refused
// before the decoder allocates (and zeroes) a surface of gigabytes.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(16384) * 4096;

// Whether an image of the declared width and height may be decoded (zero sides may not).
bool imageSizeAllowed(std::uint32_t width, std::uint32_t height);

// Reads a PNG into width x height B,G,R,A pixels, rows from the top, no padding.
// False, with nothing written, for a missing, empty, truncated, oversized or non-PNG file.
bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height);

// The same from a PNG already in memory (size bytes at data).
bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                  int& height);
