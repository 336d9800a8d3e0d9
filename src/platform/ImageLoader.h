// The one PNG loader behind both kits, so tests read images exactly as the game does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reads a PNG into width x height B,G,R,A pixels, rows from the top, no padding.
// False, with nothing written, for a missing, empty, truncated or non-PNG file.
bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height);
