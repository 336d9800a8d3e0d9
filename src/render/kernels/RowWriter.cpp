/*
 * Turns one drawing call into pixel writes confined to a run of screen rows. writeCommand picks a
 * kernel by the command's kind, and that kernel works out its share of the rows from the command's
 * own coordinates, so the same command can be written band by band with no progress carried
 * between bands. A pixel starts at byte (x + y * width) * 4. Several kernels test y against rows
 * alone, so rows must itself lie on the screen.
 */
#include "render/kernels/RowWriter.h"

#include "render/kernels/BlendDispatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void RowWriter::writeCommand(const DrawCommand& c, Rows rows, SpriteScratch& scratch) {
    switch (c.kind) {
    case DrawCommand::Kind::Clear:
        clearRows(rows);
        break;
    case DrawCommand::Kind::Pixel:
        // putPixel tests only against the whole screen, so the band's limits have to be applied
        // here.
        if (c.at.y >= rows.top && c.at.y < rows.bottom)
            putPixel(c.at.x, c.at.y, c.colour);
        break;
    case DrawCommand::Kind::Line:
        steppedLine(c.line.x0, c.line.y0, c.line.x1, c.line.y1, c.colour, rows);
        break;
    case DrawCommand::Kind::AxisSegment:
        fillAxisSegment(c.segment.x, c.segment.y, c.segment.dx, c.segment.dy, c.colour, rows);
        break;
    case DrawCommand::Kind::Opaque:
        opaqueRows(c, rows);
        break;
    case DrawCommand::Kind::Alpha:
        blitAlphaRows(c.box.left, c.box.top, c.box.width, c.box.height, c.pixels, rows);
        break;
    case DrawCommand::Kind::Unrotated:
        spriteUnrotated({c.pixels, c.available, c.w, c.h, c.terms, c.spans}, c.sprite.left, c.sprite.top,
                        rows);
        break;
    case DrawCommand::Kind::Rotated:
        spriteRotated({c.pixels, c.available, c.w, c.h, c.terms, c.spans}, c.sprite.left, c.sprite.top,
                      c.cosine, c.sine, rows, scratch);
        break;
    case DrawCommand::Kind::RotatedEachPixel:
        // terms and spans stay null: this kernel reads the source pixels directly.
        spriteRotatedEachPixel({c.pixels, c.available, c.w, c.h}, c.sprite.left, c.sprite.top, c.cosine,
                               c.sine, rows);
        break;
    case DrawCommand::Kind::Grid:
        break; // FrameRecorder writes its segments
    }
}

void RowWriter::putPixel(int x, int y, LineColour colour) {
    if (x < 0 || x > width - 1 || y < 0 || y > height - 1 || !screen)
        return;
    std::uint8_t* p = screen + (std::size_t(x) + std::size_t(y) * width) * 4;
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

// A segment whose end lies behind its start on the major axis draws nothing.
void RowWriter::steppedLine(int x0, int y0, int x1, int y1, LineColour colour, Rows rows) {
    const int dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    if (major <= 0)
        return;
    const int minorStep = minor < 0 ? -1 : 1;
    const int minorLength = std::abs(minor);
    // Starting at half the major length centres the minor steps. From (0,0) to (4,2) error starts
    // at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    float error = major / 2.0f;
    int x = x0, y = y0;
    for (int i = 0; i < major; ++i) {
        // A pixel outside rows is skipped but the stepping goes on, so every band follows the same
        // path and the pieces join up.
        if (y >= rows.top && y < rows.bottom)
            putPixel(x, y, colour);
        error -= minorLength;
        if (error < 0.0f) {
            (xMajor ? y : x) += minorStep;
            error += major;
        }
        ++(xMajor ? x : y);
    }
}

void RowWriter::fillAxisSegment(int x0, int y0, int dx, int dy, LineColour colour, Rows rows) {
    std::uint8_t* const buffer = screen;
    if (!buffer)
        return;
    const int length = dx != 0 ? dx : dy;
    if (length <= 0)
        return;
    // Clip the run [from, to) along its axis; the other coordinate must be on the screen.
    const bool horizontal = dy == 0;
    if (horizontal ? (y0 < rows.top || y0 >= rows.bottom) : (x0 < 0 || x0 >= width))
        return;
    const int start = horizontal ? x0 : y0;
    // A horizontal run is clipped to the screen's columns, a vertical one to the rows being
    // written.
    const int first = horizontal ? 0 : rows.top, limit = horizontal ? width : rows.bottom;
    const int from = start < first ? first : start;
    // With width 100, a horizontal run from x = -3 of length 10 becomes [0, 7). A run wholly
    // outside ends with from >= to, and the loop writes nothing.
    const int to = long(start) + length > limit ? limit : start + length;
    const int across = horizontal ? y0 : x0;
    const std::size_t step = horizontal ? 4 : std::size_t(width) * 4;
    std::uint8_t* p = horizontal ? buffer + (std::size_t(from) + std::size_t(across) * width) * 4
                                 : buffer + (std::size_t(across) + std::size_t(from) * width) * 4;
    for (int i = from; i < to; ++i, p += step) {
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
    }
}

void RowWriter::clearRows(Rows rows) {
    // A local copy of the pointer: writes through it cannot change it, so the loop vectorises.
    std::uint8_t* const buffer = screen + std::size_t(rows.top) * width * 4;
    // Eight pixels at a time, keeping byte 3 of each as it is; a block of four independent masks
    // lets the compiler use vector registers (measured here: about 2 to 2.5 x a memset, against
    // 6 x for one 8-byte mask at a time).
    const std::uint64_t keepAlpha = 0xFF000000FF000000ull;
    const std::size_t bytes = std::size_t(width) * (rows.bottom - rows.top) * 4;
    std::size_t i = 0;
    // Whole blocks only: 10 columns by 3 rows are 120 bytes, so three blocks clear 96 and the loop
    // below clears the last six pixels.
    for (; i + 32 <= bytes; i += 32) {
        std::uint64_t block[4];
        std::memcpy(block, buffer + i, 32);
        for (std::uint64_t& two : block)
            two &= keepAlpha;
        std::memcpy(buffer + i, block, 32);
    }
    for (; i < bytes; i += 4)
        buffer[i] = buffer[i + 1] = buffer[i + 2] = 0;
}

// Whole image rows, alpha included: the command was clipped to the screen when it was made.
void RowWriter::opaqueRows(const DrawCommand& c, Rows rows) {
    const DrawCommand::OpaqueCopy& copy = c.copy;
    const std::size_t rowBytes = std::size_t(copy.width) * 4;
    // The overlap of the copy and the band, empty when from >= to. A copy at top 10, height 20,
    // sourceRow 5, in rows [16, 24) starts at y = 16 with image row 11. Columns are not clipped
    // here.
    const int from = std::max(copy.top, rows.top), to = std::min(copy.top + copy.height, rows.bottom);
    for (int y = from; y < to; ++y) {
        const int i = y - copy.top + copy.sourceRow;
        std::memcpy(screen + (std::size_t(copy.left) + std::size_t(y) * width) * 4,
                    c.pixels + (std::size_t(i) * copy.sourceWidth + copy.sourceColumn) * 4, rowBytes);
    }
}

void RowWriter::blendPixel(int x, int y, const std::uint8_t* bgra, Rows rows) {
    if (x < 0 || x > width - 1 || y < rows.top || y >= rows.bottom || !screen)
        return;
    drawkernels::blendOver(screen + (std::size_t(x) + std::size_t(y) * width) * 4, bgra);
}

void RowWriter::blitAlphaRows(int ix, int iy, int w, int h, const std::uint8_t* pixels, Rows rows) {
    // Starts at the first image row inside the band: iy = 10 with rows.top = 16 gives r = 6. There
    // is no count of available pixels as sprites have, so pixels must hold every row visited in
    // full.
    for (int r = std::max(0, rows.top - iy); r < h; ++r) {
        const int ty = iy + r;
        // ty only grows with r, so no later row can land in the band.
        if (ty >= rows.bottom)
            break;
        for (int c = 0; c < w; ++c) {
            const int tx = ix + c;
            const std::uint8_t* p = pixels + (std::size_t(r) * w + c) * 4;
            if (tx < 0 || tx >= width || p[3] == 0)
                continue;
            blendPixel(tx, ty, p, rows);
        }
    }
}
