// Draw's background warp grid: built once with the screen, dented by every object in play,
// springing back each frame, drawn as axis-aligned steps offset by the camera.
#include "numeric/Trig.h"
#include "render/Draw.h"

#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
constexpr int kGridColumns = 53;  // 51 reach the arena's right edge, 2 lie beyond it
constexpr int kGridRows = 36;     // 34 reach the bottom edge, 2 lie beyond it
constexpr int kDrawnColumns = 50; // cells per drawn row
constexpr int kDrawnRows = 33;
constexpr float kColumnDivisor = 50.0f;
constexpr float kRowDivisor = 33.0f;
constexpr float kPushStep = 5.0f; // pixels per object per frame
constexpr float kSpringDivisor = 20.0f;
constexpr float kSnapDistance = 0.5f; // pixels
constexpr LineColour kGridColour{0x66, 0x4C, 0x44};
constexpr LineColour kBorderColour{0xFF, 0xFF, 0xFF};

// One axis of relaxGrid: snaps home within half a pixel, otherwise closes d / 20 per unit step.
void relaxAxis(float& value, float rest, float delta) {
    if (value == rest)
        return;
    const float distance = std::fabs(value - rest);
    if (distance < kSnapDistance) {
        value = rest;
        return;
    }
    const float step = distance / kSpringDivisor * delta;
    if (value > rest)
        value -= step;
    else
        value += step;
}

struct GridBox {
    float left, top, right, bottom; // arena pixels
};

GridBox gridBoxOf(GameObject& object, float cameraX, float cameraY) {
    const float left = object.x - cameraX, top = object.y - cameraY;
    return {left, top, left + object.getWidth(), top + object.getHeight()};
}

// True when the point was inside the box, and so may have moved. Strictly inside the box only; each point's
// push depends on nothing but itself and the box, so the points may be visited in any order.
inline __attribute__((always_inline)) bool pushPoint(GridPoint& p, const GridBox& box, float limit) {
    if (!(box.left < p.x && p.x < box.right && box.top < p.y && p.y < box.bottom))
        return false;
    // Away from the box's top-left corner, so every push goes right and down.
    const float angle = trig::atan2(p.y - box.top, p.x - box.left);
    const float candidateX = p.x + trig::cos(angle) * kPushStep;
    if (p.restX - limit < candidateX && candidateX < p.restX + limit)
        p.x = candidateX;
    const float candidateY = p.y + trig::sin(angle) * kPushStep;
    if (p.restY - limit < candidateY && candidateY < p.restY + limit)
        p.y = candidateY;
    return true;
}

// NaN displacements are left out: a NaN point is never inside a box.
void growReach(float& reach, const GridPoint& p) {
    const float dx = std::fabs(p.x - p.restX), dy = std::fabs(p.y - p.restY);
    if (dx > reach)
        reach = dx;
    if (dy > reach)
        reach = dy;
}
} // namespace

void Draw::buildGrid(int screenWidth, int screenHeight) {
    const float columnSpacing = screenWidth / kColumnDivisor;
    const float rowSpacing = screenHeight / kRowDivisor;
    gridPoints.clear();
    gridPoints.reserve(kGridColumns * kGridRows);
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            const float x = columnSpacing * c, y = rowSpacing * r;
            gridPoints.push_back({x, y, x, y});
        }
    }
    gridReach = 0.0f;
}

void Draw::pushGrid(const std::shared_ptr<GameObject>& object) {
    if (literal || gridPoints.size() != std::size_t(kGridColumns) * kGridRows) {
        pushGridEveryPoint(object);
        return;
    }
    const GridBox box = gridBoxOf(*object, cameraX, cameraY);
    const float limit = static_cast<float>(maxGridOffset);
    // No point lies farther than `reach` from its rest; the margin covers the rounding of the
    // displacements it was taken from. Written so that a NaN box visits nothing, as it pushes nothing.
    const double largest = std::max(double(gridReach), std::fabs(double(maxGridOffset)));
    const double reach = largest + largest * 1e-6 + 1.0;
    // Rests never shrink along a row or down a column (buildGrid lays them spacing x index), so the
    // columns and rows near the box are one run each. Its ends are the first index where a test
    // turns from false to true: guessed from the spacing, then walked to, a step or two at most.
    const auto firstWhere = [](int high, double guess, auto turned) {
        int i = 0;
        if (guess >= high)
            i = high;
        else if (guess > 0)
            i = int(guess); // NaN stays at 0, and the walk finds the end
        while (i > 0 && turned(i - 1))
            --i;
        while (i < high && !turned(i))
            ++i;
        return i;
    };
    const auto restX = [&](int c) { return double(gridPoints[std::size_t(c)].restX); };
    const auto restY = [&](int r) { return double(gridPoints[std::size_t(r) * kGridColumns].restY); };
    // The guesses are truncated, not floored: within a step of the end, which is all they need be.
    const double columnsPerPixel = 1.0 / restX(1), rowsPerPixel = 1.0 / restY(1);
    const int firstColumn = firstWhere(kGridColumns, (box.left - reach) * columnsPerPixel + 1,
                                       [&](int c) { return restX(c) + reach > box.left; });
    const int endColumn = firstWhere(kGridColumns, (box.right + reach) * columnsPerPixel + 1,
                                     [&](int c) { return !(restX(c) - reach < box.right); });
    if (firstColumn >= endColumn)
        return;
    const int firstRow = firstWhere(kGridRows, (box.top - reach) * rowsPerPixel + 1,
                                    [&](int r) { return restY(r) + reach > box.top; });
    const int endRow = firstWhere(kGridRows, (box.bottom + reach) * rowsPerPixel + 1,
                                  [&](int r) { return !(restY(r) - reach < box.bottom); });
    for (int r = firstRow; r < endRow; ++r)
        for (int c = firstColumn; c < endColumn; ++c) {
            GridPoint& p = gridPoints[std::size_t(r) * kGridColumns + std::size_t(c)];
            if (pushPoint(p, box, limit))
                growReach(gridReach, p);
        }
}

void Draw::pushGridEveryPoint(const std::shared_ptr<GameObject>& object) {
    const GridBox box = gridBoxOf(*object, cameraX, cameraY);
    const float limit = static_cast<float>(maxGridOffset);
    for (GridPoint& p : gridPoints)
        if (pushPoint(p, box, limit))
            growReach(gridReach, p);
}

void Draw::relaxGrid(const float& delta) {
    // A huge delta overshoots the rest, so the reach is taken afresh from where the points end.
    float reach = 0.0f;
    for (GridPoint& p : gridPoints) {
        relaxAxis(p.x, p.restX, delta);
        relaxAxis(p.y, p.restY, delta);
        growReach(reach, p);
    }
    gridReach = reach;
}

void Draw::drawGrid(std::shared_ptr<Player> /*player: not needed to draw*/) {
    if (gridPoints.empty())
        return;
    const bool batched = recorder.recording() && screen;
    if (batched && skipping())
        return; // nothing of it would be drawn
    const int ox = roundToPixel(cameraX), oy = roundToPixel(cameraY);
    const int right = ox + width, bottom = oy + height;
    for (int r = 0; r < kDrawnRows; ++r) {
        for (int c = 0; c < kDrawnColumns; ++c) {
            const GridPoint& p = gridPoints[r * kGridColumns + c];
            const GridPoint& across = gridPoints[r * kGridColumns + c + 1];
            const GridPoint& below = gridPoints[(r + 1) * kGridColumns + c];
            const int x1 = roundToPixel(p.x) + ox, y1 = roundToPixel(p.y) + oy;
            int x2 = roundToPixel(across.x) + ox;
            int y2 = roundToPixel(below.y) + oy;
            if (x2 > right)
                x2 = right;
            if (y2 > bottom)
                y2 = bottom;
            // Axis-aligned steps: a dent shows as a jog, and a segment whose far point was
            // pushed behind it vanishes until the grid relaxes.
            if (batched) {
                recorder.addGridSegment(x1, y1, x2 - x1, 0);
                recorder.addGridSegment(x1, y1, 0, y2 - y1);
            } else {
                drawLine(x1, y1, x2, y1, kGridColour);
                drawLine(x1, y1, x1, y2, kGridColour);
            }
        }
    }
    if (batched)
        recorder.recordGrid(kGridColour);
    drawLine(ox, oy, right, oy, kBorderColour);
    drawLine(ox, oy, ox, bottom, kBorderColour);
    drawLine(ox, bottom, right, bottom, kBorderColour);
    drawLine(right, oy, right, bottom, kBorderColour);
}
