// LineColour: the colour of a line, a pixel or the grid, in the screen buffer's byte order. Plain
// data, copied into every call and recorded command that draws with it.
#pragma once

#include <cstdint>

struct LineColour {
    std::uint8_t blue, green, red; // buffer order
};
