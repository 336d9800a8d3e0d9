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
        Clear,            // every pixel black, byte 3 kept
        Pixel,            // setPixel: at
        Line,             // drawLine's stepped case: line
        AxisSegment,      // drawLine's axis-aligned case: segment
        Opaque,           // blitOpaque: copy
        Alpha,            // blitAlpha: box
        Unrotated,        // drawSprite at angle 0: sprite
        Rotated,          // drawSprite turned, per-column products: sprite
        RotatedEachPixel, // drawSprite turned, per-pixel floor: sprite
        Grid,             // drawGrid's segments: grid
    };
    // What each kind places where, in screen pixels unless said otherwise; one of them is in use,
    // as kind says.
    struct PixelAt {
        int x, y;
    };
    struct SteppedLine {
        int x0, y0, x1, y1; // from the first point, the end pixel left out
    };
    struct AxisRun {
        int x, y;   // start
        int dx, dy; // length along the one axis it runs on; the other is 0
    };
    struct OpaqueCopy {
        int left, top;               // where the first copied pixel goes
        int width, height;           // pixels copied
        int sourceWidth;             // the source's row length, in pixels
        int sourceColumn, sourceRow; // the first source pixel copied
    };
    struct AlphaBox {
        int left, top, width, height;
    };
    struct SpriteAt {
        int left, top; // the box's top-left before turning
    };
    struct GridBands {
        int firstOffset; // where its band offsets start in FrameRecorder's gridBandStart
    };

    Kind kind;
    LineColour colour; // Pixel, Line, AxisSegment
    int top, bottom;   // screen rows [top, bottom) it may write, for binning
    union {
        PixelAt at;
        SteppedLine line;
        AxisRun segment;
        OpaqueCopy copy;
        AlphaBox box;
        SpriteAt sprite;
        GridBands grid;
    };
    const std::uint8_t* pixels; // Opaque, Alpha and the sprites
    long available;             // sprites: source pixels that exist, read row after row
    int w, h;                   // sprites: the box
    double cosine, sine;        // turned sprites
    const float* terms;         // sprites, SIMD tiers: FrameTables::blendTermsOf(pixels), or null
    const int* spans;           // sprites, SIMD tiers: FrameTables::rowSpansOf(pixels), or null
};
