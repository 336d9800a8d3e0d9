// RowWriter: the row kernels. Writes the pixels of one drawing call into the screen, only within a
// run of screen rows, so bands written on different threads never touch the same bytes. A view of
// the screen, made afresh for each use by Draw (drawing at once) or handed to FrameRecorder
// (writing a recorded frame band by band); owns nothing. Leaves byte 3 of a screen pixel alone
// (only an opaque blit copies whole image rows, alpha included).
//
// Index: RowWriter.cpp (a recorded call's dispatch, clears, lines and blits), SpriteRows.cpp (the
// sprites; their instruction-set tiers are reached through BlendDispatch).
#pragma once

#include "render/kernels/DrawCommand.h"
#include "render/kernels/LineColour.h"

#include <cstdint>
#include <vector>

class RowWriter {
  public:
    // Screen rows [top, bottom) a write may touch: the whole screen when drawing at once, one band
    // when a recorded frame is written.
    struct Rows {
        int top, bottom;
    };
    // A sprite's pixels: w x h read row after row, of which only the first `available` exist.
    struct SpriteSource {
        const std::uint8_t* pixels;
        long available;
        int w, h;
        const float* terms = nullptr; // FrameTables::blendTermsOf(pixels), when a recorded frame has them
        const int* spans = nullptr;   // FrameTables::rowSpansOf(pixels, available, w), likewise
    };
    // spriteRotated's working space, one per thread that writes: cos dx and sin dx per column, the
    // same in fixed point, and per column of the row at hand the target pixel's number (-1: not
    // drawn). Kept between calls to spare the allocation.
    struct SpriteScratch {
        std::vector<double> terms;
        std::vector<int> fixed;
        std::vector<int> targets;
    };

    // screen: width x height pixels, B,G,R,A; null writes nothing.
    RowWriter(std::uint8_t* screen, int width, int height) : screen(screen), width(width), height(height) {}

    Rows wholeScreen() const { return {0, height}; }

    // One recorded call's pixels within rows; every kind but Grid, whose segments FrameRecorder keeps.
    void writeCommand(const DrawCommand& command, Rows rows, SpriteScratch& scratch);

    void clearRows(Rows rows);
    // An axis-aligned segment: dx or dy is 0; draws nothing unless the other is positive.
    void fillAxisSegment(int x0, int y0, int dx, int dy, LineColour colour, Rows rows);
    // Steps along the major axis from the start, leaving the end pixel out.
    void steppedLine(int x0, int y0, int x1, int y1, LineColour colour, Rows rows);
    void blitAlphaRows(int ix, int iy, int w, int h, const std::uint8_t* pixels, Rows rows);
    // Blends one B,G,R,A image pixel over screen pixel (x, y); does nothing outside rows.
    void blendPixel(int x, int y, const std::uint8_t* bgra, Rows rows);

    // drawSprite's ways, all giving the per-pixel formula's bytes: angle 0; turned, with per-column
    // and per-row products and an exact integer floor (in fixed point, with the doubles' floor
    // wherever a target sits near a pixel edge, for boxes whose width and height add up to under
    // about 4,000 pixels); turned pixel by pixel with std::floor, for angles whose cosine is not
    // finite or boxes too large for that floor; and the literal reference, which takes the sine
    // and cosine for every pixel and is never recorded. Each writes only the pixels in rows.
    void spriteUnrotated(const SpriteSource& sprite, int ix, int iy, Rows rows);
    void spriteRotated(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows,
                       SpriteScratch& scratch);
    void spriteRotatedEachPixel(const SpriteSource& sprite, int ix, int iy, double cosine, double sine,
                                Rows rows);
    void spriteLiteral(const SpriteSource& sprite, int ix, int iy, float angle);

  private:
    // setPixel's write, for a stepped line: false off the screen.
    void putPixel(int x, int y, LineColour colour);
    void opaqueRows(const DrawCommand& command, Rows rows);

    std::uint8_t* screen; // the kit's buffer, owned by the kit
    int width, height;    // pixels
};
