#include "shell/CollisionGrid.h"

#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kOutsizedBox = 1 << 20; // pixels; a larger box is tested against everything
constexpr int kMinimumReach = 32;     // pixels; covers the 20-pixel separation radius and the ship
constexpr std::uint32_t kSpareEntries = 2; // per occupied cell, for objects moving in during the pass
constexpr std::uint32_t kFirstCapacity = 4; // of a bucket that was empty when the pass began

// Pixels either side of the origin beyond which the cells never reach: keeps the array small when a
// stray object lies far out (it is then tested against everything). The limit also keeps the
// corners' float sums within a fraction of a pixel, which the cell width relies on.
constexpr double kCoveredSpan = 16384.0;
constexpr int kMarginCells = 2;
} // namespace

// Cells `reach` + 2 pixels wide, `reach` being at least every placed object's width, height and
// separation radius: collide acts only when |dx| < reach and |dy| < reach on the corners, which
// (the float sums rounding monotonically) keeps the two corners in neighbouring cells.
CollisionGrid::CollisionGrid(const std::vector<GameObject*>& objects) : objects(objects) {
    int largest = kMinimumReach;
    for (GameObject* o : objects)
        for (int side : {o->getWidth(), o->getHeight()})
            if (side > largest && side <= kOutsizedBox) largest = side;
    reach = largest;
    reachSquared = float(reach) * float(reach);
    cellSize = double(reach) + 2.0;
    cellOf.assign(objects.size(), -2);
    slotOf.assign(objects.size(), 0);
    coverPlacedObjects();
    fileAll();
}

CollisionGrid::Placing CollisionGrid::locate(int i) const {
    GameObject& o = *objects[std::size_t(i)];
    const int width = o.getWidth(), height = o.getHeight();
    const Entry e{o.x, o.y, o.x + float(width), o.y + float(height), o.type, o.team, i, o.radiusSquared};
    return {e, placeable(o, width, height) ? cellFor(o.x, o.y) : -1};
}

// Written so that NaN fails every test.
bool CollisionGrid::placeable(const GameObject& o, int width, int height) const {
    return std::fabs(double(o.x)) <= kCoveredSpan && std::fabs(double(o.y)) <= kCoveredSpan && width <= reach &&
           height <= reach && o.radiusSquared <= reachSquared;
}

// -1 outside the covered rectangle.
int CollisionGrid::cellFor(float x, float y) const {
    const double cx = std::floor(double(x) / cellSize) - double(firstColumn);
    const double cy = std::floor(double(y) / cellSize) - double(firstRow);
    if (cx >= 0 && cx < columns && cy >= 0 && cy < rows) return int(cy) * columns + int(cx);
    return -1;
}

// The cells are one flat array over the rectangle the placed objects cover at the start, with a
// margin; an object that later leaves it is tested against everything.
void CollisionGrid::coverPlacedObjects() {
    double left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (GameObject* o : objects) {
        if (!placeable(*o, o->getWidth(), o->getHeight())) continue;
        const double cx = std::floor(double(o->x) / cellSize), cy = std::floor(double(o->y) / cellSize);
        if (!any || cx < left) left = cx;
        if (!any || cx > right) right = cx;
        if (!any || cy < top) top = cy;
        if (!any || cy > bottom) bottom = cy;
        any = true;
    }
    if (!any) return;
    firstColumn = int(left) - kMarginCells;
    firstRow = int(top) - kMarginCells;
    columns = int(right - left) + 1 + 2 * kMarginCells;
    rows = int(bottom - top) + 1 + 2 * kMarginCells;
    buckets.assign(std::size_t(columns) * std::size_t(rows), Bucket{});
}

// Every object at once, cell after cell, so that each cell's run starts out contiguous.
void CollisionGrid::fileAll() {
    std::vector<Placing> fresh;
    fresh.reserve(objects.size());
    for (int i = 0; i < int(objects.size()); ++i) {
        fresh.push_back(locate(i));
        if (fresh.back().cell >= 0) ++buckets[std::size_t(fresh.back().cell)].capacity;
    }
    std::uint32_t start = 0;
    for (Bucket& b : buckets) {
        b.start = start;
        if (b.capacity > 0) b.capacity += kSpareEntries;
        start += b.capacity;
    }
    entries.resize(start);
    for (int i = 0; i < int(objects.size()); ++i) file(i, fresh[std::size_t(i)].cell, fresh[std::size_t(i)].entry);
}

void CollisionGrid::place(int i) {
    const Placing p = locate(i);
    const int old = cellOf[std::size_t(i)];
    if (old == p.cell) {
        if (p.cell >= 0) entries[slotOf[std::size_t(i)]] = p.entry;
        return;
    }
    if (old != -2) unfile(i);
    file(i, p.cell, p.entry);
}

void CollisionGrid::file(int i, int cell, const Entry& e) {
    cellOf[std::size_t(i)] = cell;
    if (cell < 0) {
        everywhere.insert(std::upper_bound(everywhere.begin(), everywhere.end(), i), i);
        return;
    }
    Bucket& b = buckets[std::size_t(cell)];
    if (b.count == b.capacity) grow(b);
    const std::uint32_t slot = b.start + b.count++;
    entries[slot] = e;
    slotOf[std::size_t(i)] = slot;
}

void CollisionGrid::unfile(int i) {
    const int cell = cellOf[std::size_t(i)];
    if (cell < 0) {
        everywhere.erase(std::lower_bound(everywhere.begin(), everywhere.end(), i));
        return;
    }
    Bucket& b = buckets[std::size_t(cell)];
    const std::uint32_t last = b.start + --b.count, slot = slotOf[std::size_t(i)];
    if (slot == last) return;
    entries[slot] = entries[last];
    slotOf[std::size_t(entries[slot].index)] = slot;
}

void CollisionGrid::grow(Bucket& b) {
    const std::uint32_t capacity = std::max(kFirstCapacity, b.capacity * 2);
    const std::uint32_t start = std::uint32_t(entries.size());
    entries.resize(std::size_t(start) + capacity);
    for (std::uint32_t k = 0; k < b.count; ++k) {
        entries[start + k] = entries[b.start + k];
        slotOf[std::size_t(entries[start + k].index)] = start + k;
    }
    b.start = start;
    b.capacity = capacity;
}

// collide's own tests on the copies, in the same float sums, less the spawning shield: a pair it
// lets through may still come to nothing, one it stops never does anything.
void CollisionGrid::near(int i, int from, std::vector<int>& out) const {
    out.clear();
    const Entry me = entries[slotOf[std::size_t(i)]];
    const bool stepsApart = !GameObject::overlapsOwnType(me.type);
    const int cell = cellOf[std::size_t(i)];
    const int column = cell % columns, row = cell / columns;
    for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
        for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c) {
            const Bucket& b = buckets[std::size_t(r * columns + c)];
            for (const Entry *e = entries.data() + b.start, *end = e + b.count; e != end; ++e) {
                if (e->index < from || e->index == i) continue;
                bool acts;
                if (e->type == me.type) {
                    const float dx = e->x - me.x, dy = e->y - me.y;
                    acts = stepsApart && me.radiusSquared > dx * dx + dy * dy;
                } else {
                    acts = e->right > me.x && me.right > e->x && e->bottom > me.y && me.bottom > e->y &&
                           e->team != me.team;
                }
                if (acts) out.push_back(e->index);
            }
        }
    // Few enough that sorting them by insertion beats anything cleverer.
    for (std::size_t k = 1; k < out.size(); ++k)
        for (std::size_t m = k; m > 0 && out[m - 1] > out[m]; --m) std::swap(out[m - 1], out[m]);
    const auto rest = std::lower_bound(everywhere.begin(), everywhere.end(), from);
    if (rest == everywhere.end()) return;
    const std::size_t cellsEnd = out.size();
    out.insert(out.end(), rest, everywhere.end());
    std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(cellsEnd), out.end());
}
