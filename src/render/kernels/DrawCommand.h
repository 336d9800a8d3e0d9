// DrawCommand: one recorded pixel-writing call of Draw, with everything its pixels depend on
// worked out when it was made (clipping, rounding, the angle's cosine and sine), so writing it
// later, a band of rows at a time, gives the bytes the call would have written at once. Plain
// data in FrameRecorder's list, written by RowWriter; the pixels it points to belong to an Asset or
// the caller and must outlive the frame.
#pragma once

#include "render/kernels/LineColour.h"

#include <cstdint>

struct DrawCommand {
    enum class Kind : std::uint8_t {
        Clear,         // every pixel black, byte 3 kept
        Pixel,         // setPixel: a = x, b = y
        Line,          // drawLine's stepped case: a, b to c, d
        AxisSegment,   // drawLine's axis-aligned case: a, b start, c = dx, d = dy
        Opaque,        // blitOpaque: a, b where the first copied pixel goes, c x d pixels, e = source row
                       // length in pixels, f = first source column, g = first source row
        Alpha,         // blitAlpha: a, b top-left, c x d pixels
        Unrotated,     // drawSprite at angle 0: a, b top-left
        Rotated,       // drawSprite turned, per-column products: a, b top-left
        RotatedEachPixel, // drawSprite turned, per-pixel floor: a, b top-left
        Grid,          // drawGrid's segments: e = where its band offsets start in gridBandStart
    };
    Kind kind;
    LineColour colour;              // Pixel, Line, AxisSegment
    int top, bottom;                // screen rows [top, bottom) it may write, for binning
    int a, b, c, d, e, f, g;
    const std::uint8_t* pixels;     // Opaque, Alpha and the sprites
    long available;                 // sprites: source pixels that exist, read row after row
    int w, h;                       // sprites: the box
    double cosine, sine;            // turned sprites
    const float* terms;             // sprites, SIMD tiers: FrameTables::blendTermsOf(pixels), or null
    const int* spans;               // sprites, SIMD tiers: FrameTables::rowSpansOf(pixels), or null
};
