// The one PNG loader behind both kits, so tests read images exactly as the game does.
// An image is judged by the size its header declares before any pixel memory is taken.
#pragma once

#include "platform/kit/PngChecks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Reads a PNG into width x height B,G,R,A pixels, rows from the top, no padding.
// False, with nothing written, for a missing, empty, truncated, oversized or non-PNG file.
bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height);

// The same from a PNG already in memory (size bytes at data).
bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
                  int& width, int& height);
