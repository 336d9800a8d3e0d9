// The sprites' row kernels. Where a step can go a group of pixels at a time, BlendDispatch picks
// the instruction-set tier; everything here is the same for every tier.
#include "numeric/Trig.h"
#include "render/kernels/RowWriter.h"

#include "render/kernels/BlendDispatch.h"
#include "render/kernels/TurnedPlace.h"

#include <algorithm>
#include <cmath>

namespace {
using drawkernels::floorToInt;
using drawkernels::landing;
using Rows = RowWriter::Rows;
using SpriteSource = RowWriter::SpriteSource;

// A turned sprite call's products with dx, taken once per column: cos dx and sin dx, `stride`
// columns each, the box's w and then zeros.
struct TurnedColumns {
    double* cosineDx;
    double* sineDx;
    std::size_t stride;
};

TurnedColumns turnedColumns(int w, double cosine, double sine, RowWriter::SpriteScratch& space) {
    // Each table runs 8 columns past the box: the fixed path works out whole steps of up to eight.
    const std::size_t stride = std::size_t(w) + 8;
    if (space.terms.size() < stride * 2)
        space.terms.assign(stride * 2, 0.0);
    if (space.fixed.size() < stride * 2)
        space.fixed.assign(stride * 2, 0);
    if (space.targets.size() < stride)
        space.targets.resize(stride);
    double* const cosineDx = space.terms.data();
    double* const sineDx = cosineDx + stride;
    for (int c = 0; c < w; ++c) {
        const int dx = c - w / 2;
        cosineDx[c] = cosine * dx;
        sineDx[c] = sine * dx;
    }
    for (std::size_t c = std::size_t(w); c < stride; ++c)
        cosineDx[c] = sineDx[c] = 0.0;
    return {cosineDx, sineDx, stride};
}

// A turned box's centre and what is known of its targets before any row is looked at.
struct TurnedBox {
    int cx, cy;
    bool columnsInside; // no target of the box can leave the screen's columns
    bool inside;        // nor the rows being written
};

TurnedBox turnedBox(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows,
                    int width) {
    const int cx = ix + sprite.w / 2, cy = iy + sprite.h / 2;
    const long long reach = drawkernels::turnedReach(sprite.w, sprite.h, cosine, sine);
    const bool columnsInside = cx - reach >= 0 && cx + reach < width;
    return {cx, cy, columnsInside, columnsInside && cy - reach >= rows.top && cy + reach < rows.bottom};
}

// Source row r's columns less the see-through pixels at either end, which never change the screen;
// false when nothing is left.
bool opaqueRun(const SpriteSource& sprite, int r, long rowStart, int& from, int& to) {
    from = 0;
    to = sprite.available - rowStart < sprite.w ? static_cast<int>(sprite.available - rowStart) : sprite.w;
    if (sprite.spans) {
        from = sprite.spans[std::size_t(r) * 2];
        to = sprite.spans[std::size_t(r) * 2 + 1];
    } else {
        const std::uint8_t* row = sprite.pixels + rowStart * 4;
        while (from < to && row[from * 4 + 3] == 0)
            ++from;
        while (to > from && row[(to - 1) * 4 + 3] == 0)
            --to;
    }
    return from != to;
}

// For a box that may leave the screen or the rows: narrows the row's run to the columns that land
// in rows, and says whether every one of them lands on the screen too; false when none lands in
// rows. A row's target rows run monotonically along it (sin dx grows or shrinks with dx, and every
// step after rounds monotonically), so the columns that land in rows are one run, found by halving
// instead of by trying every pixel; its columns run monotonically too, so when the run's two ends
// land on the screen and in the rows, every column between does.
bool placeRun(const TurnedColumns& t, const TurnedBox& box, Rows rows, int width,
              drawkernels::TurnedRow& row) {
    const auto targetRow = [&](int c) { return box.cy + floorToInt(t.sineDx[c] + row.cosineDy + 0.5); };
    const int firstY = targetRow(row.from), lastY = targetRow(row.to - 1);
    if (std::max(firstY, lastY) < rows.top || std::min(firstY, lastY) >= rows.bottom)
        return false;
    if (firstY < rows.top || firstY >= rows.bottom || lastY < rows.top || lastY >= rows.bottom) {
        // First column at or after which `past(y)` holds; past is false, then true.
        const int low0 = row.from, high0 = row.to;
        const auto firstWhere = [&](auto past) {
            int low = low0, high = high0;
            while (low < high) {
                const int middle = (low + high) / 2;
                if (past(targetRow(middle)))
                    high = middle;
                else
                    low = middle + 1;
            }
            return low;
        };
        if (firstY <= lastY) {
            row.from = firstWhere([&](int y) { return y >= rows.top; });
            row.to = firstWhere([&](int y) { return y >= rows.bottom; });
        } else {
            row.from = firstWhere([&](int y) { return y < rows.bottom; });
            row.to = firstWhere([&](int y) { return y < rows.top; });
        }
    }
    // Every column of the run now lands in rows; when no column of the box can leave the screen
    // either, the run's ends need no second look.
    row.inside = box.columnsInside;
    if (!row.inside && row.from < row.to) {
        const auto targetColumn = [&](int c) {
            return box.cx + floorToInt(t.cosineDx[c] - row.sineDy + 0.5);
        };
        const int x0 = targetColumn(row.from), x1 = targetColumn(row.to - 1);
        const int y0 = targetRow(row.from), y1 = targetRow(row.to - 1);
        row.inside = std::min(x0, x1) >= 0 && std::max(x0, x1) < width && std::min(y0, y1) >= rows.top &&
                     std::max(y0, y1) < rows.bottom;
    }
    return true;
}
} // namespace

// Rows and columns clipped to the screen once; every pixel left is on it.
void RowWriter::spriteUnrotated(const SpriteSource& sprite, int ix, int iy, Rows rows) {
    const long firstRow = std::max(long(rows.top) - iy, 0L), firstColumn = ix < 0 ? -long(ix) : 0;
    const long rowLimit = std::min<long>(sprite.h, long(rows.bottom) - iy);
    const long columnLimit = std::min<long>(sprite.w, long(width) - ix);
    const drawkernels::UnturnedTier tier = drawkernels::unturnedTier(sprite.terms);
    for (long r = firstRow; r < rowLimit; ++r) {
        const long rowStart = r * sprite.w;
        if (rowStart >= sprite.available)
            break;
        long columns = std::min(columnLimit, sprite.available - rowStart);
        const std::uint8_t* row = sprite.pixels + rowStart * 4;
        long c = firstColumn;
        // See-through ends change nothing: left out.
        if (sprite.spans) {
            c = std::max(c, long(sprite.spans[r * 2]));
            columns = std::min(columns, long(sprite.spans[r * 2 + 1]));
        }
        std::uint8_t* target = screen + (std::size_t(ix + c) + std::size_t(iy + r) * width) * 4;
        const long grouped =
            drawkernels::blendUnturnedGroups(tier, target, sprite.terms, rowStart, c, columns);
        target += std::size_t(grouped - c) * 4;
        for (c = grouped; c < columns; ++c, target += 4) {
            const std::uint8_t* p = row + c * 4;
            if (p[3] != 0)
                drawkernels::blendSourcePixel(target, p, sprite.terms, rowStart + c);
        }
    }
}

// Each source pixel lands at the centre plus floor(cos dx - sin dy + 0.5), floor(sin dx + cos dy
// + 0.5). The products with dx are taken once per column and those with dy once per row: the same
// doubles, combined in the same order, so every target is the one the per-pixel formula gives.
// A box whose every possible target is on the screen skips the per-pixel screen test.
void RowWriter::spriteRotated(const SpriteSource& sprite, int ix, int iy, double cosine, double sine,
                              Rows rows, SpriteScratch& space) {
    const int w = sprite.w, h = sprite.h;
    const TurnedColumns columns = turnedColumns(w, cosine, sine, space);
    const TurnedBox box = turnedBox(sprite, ix, iy, cosine, sine, rows, width);
    const drawkernels::TurnedTier tier =
        drawkernels::turnedTier(sprite.terms, w, h, columns.stride, columns.cosineDx, columns.sineDx,
                                space.fixed.data(), {box.cx, box.cy, false, rows.top, rows.bottom, width});
    // A local copy: writes through it cannot change it, so it stays in a register.
    std::uint8_t* const buffer = screen;
    int* const targets = space.targets.data();
    for (int r = 0; r < h; ++r) {
        const long rowStart = long(r) * w;
        if (rowStart >= sprite.available)
            break;
        const int dy = r - h / 2;
        drawkernels::TurnedRow row{sine * dy, cosine * dy, box.inside, 0, 0};
        if (!opaqueRun(sprite, r, rowStart, row.from, row.to))
            continue;
        if (!box.inside && !placeRun(columns, box, rows, width, row))
            continue;
        if (drawkernels::blendTurnedRowAtOnce(tier, buffer, sprite.terms, rowStart, row))
            continue;
        drawkernels::turnedRowTargets(tier, columns.cosineDx, columns.sineDx, row,
                                      {box.cx, box.cy, row.inside, rows.top, rows.bottom, width}, targets);
        const std::uint8_t* source = sprite.pixels + rowStart * 4;
        for (int c =
                 drawkernels::blendTurnedGroups(buffer, targets, sprite.terms, rowStart, row.from, row.to);
             c < row.to; ++c) {
            const std::uint8_t* p = source + c * 4;
            // alpha 0 never changes the screen
            if (p[3] == 0 || targets[c] < 0)
                continue;
            drawkernels::blendSourcePixel(buffer + std::size_t(targets[c]) * 4, p, sprite.terms,
                                          rowStart + c);
        }
    }
}

void RowWriter::spriteRotatedEachPixel(const SpriteSource& sprite, int ix, int iy, double cosine, double sine,
                                       Rows rows) {
    const int w = sprite.w, h = sprite.h;
    const int cx = ix + w / 2, cy = iy + h / 2;
    for (int r = 0; r < h; ++r) {
        const long rowStart = long(r) * w;
        if (rowStart >= sprite.available)
            break;
        const int columns =
            sprite.available - rowStart < w ? static_cast<int>(sprite.available - rowStart) : w;
        const int dy = r - h / 2;
        const double sineDy = sine * dy, cosineDy = cosine * dy;
        for (int c = 0; c < columns; ++c) {
            const std::uint8_t* p = sprite.pixels + (rowStart + c) * 4;
            if (p[3] == 0)
                continue;
            const int dx = c - w / 2;
            int tx, ty;
            if (!landing(cx, cosine * dx - sineDy, tx) || !landing(cy, sine * dx + cosineDy, ty))
                continue;
            blendPixel(tx, ty, p, rows);
        }
    }
}

void RowWriter::spriteLiteral(const SpriteSource& sprite, int ix, int iy, float angle) {
    const int w = sprite.w, h = sprite.h;
    const int cx = ix + w / 2, cy = iy + h / 2;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (long(r) * w + c >= sprite.available)
                return;
            const int dx = c - w / 2, dy = r - h / 2;
            int tx = ix + c, ty = iy + r;
            if (angle != 0.0f) {
                if (!landing(cx, trig::cos(double(angle)) * dx - trig::sin(double(angle)) * dy, tx) ||
                    !landing(cy, trig::sin(double(angle)) * dx + trig::cos(double(angle)) * dy, ty))
                    continue;
            }
            const std::uint8_t* p = sprite.pixels + (long(r) * w + c) * 4;
            if (p[3] != 0)
                blendPixel(tx, ty, p, wholeScreen());
        }
    }
}
