#include "shell/CollisionGrid.h"

#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <xmmintrin.h>
#endif

namespace {
constexpr int kOutsizedBox = 1 << 20;       // pixels; a larger box is tested against everything
constexpr int kMinimumReach = 32;           // pixels; covers the 20-pixel separation radius and the ship
constexpr std::uint32_t kSpareEntries = 1;  // per occupied cell, for objects moving in during the pass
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
    // One walk through the objects: everything below works from these copies.
    std::vector<Sized> sized;
    sized.reserve(objects.size());
    int largest = kMinimumReach;
    for (int i = 0; i < int(objects.size()); ++i) {
        sized.push_back(sizedOf(i));
        for (int side : {sized.back().width, sized.back().height})
            if (side > largest && side <= kOutsizedBox)
                largest = side;
    }
    reach = largest;
    reachSquared = float(reach) * float(reach);
    cellSize = double(reach) + 2.0;
    cellsPerPixel = 1.0 / cellSize;
    cellOf.assign(objects.size(), -2);
    slotOf.assign(objects.size(), 0);
    coverPlacedObjects(sized);
    fileAll(sized);
}

CollisionGrid::Sized CollisionGrid::sizedOf(int i) const {
    GameObject& o = *objects[std::size_t(i)];
    const int width = o.getWidth(), height = o.getHeight();
    return {{o.x, o.y, o.x + float(width), o.y + float(height), o.type, o.team, i, o.radiusSquared},
            width,
            height};
}

int CollisionGrid::cellWhere(const Sized& s) const {
    return placeable(s) ? cellFor(s.entry.x, s.entry.y) : -1;
}

// Written so that NaN fails every test.
bool CollisionGrid::placeable(const Sized& s) const {
    return std::fabs(double(s.entry.x)) <= kCoveredSpan && std::fabs(double(s.entry.y)) <= kCoveredSpan &&
           s.width <= reach && s.height <= reach && s.entry.radiusSquared <= reachSquared;
}

// Cell numbers counted from the origin, for placeable corners only (finite, within the covered
// span). A product rather than a quotient: it is as monotonic, and moves a cell's edges by a far
// smaller part of a pixel than the two the cell width leaves spare. Floored by truncating and
// stepping down below zero: std::floor is a library call without SSE4.1.
int CollisionGrid::cellNumber(float v) const {
    const double cells = double(v) * cellsPerPixel;
    const int truncated = int(cells);
    return truncated - (cells < double(truncated) ? 1 : 0);
}

// -1 outside the covered rectangle.
int CollisionGrid::cellFor(float x, float y) const {
    const int cx = cellNumber(x) - firstColumn, cy = cellNumber(y) - firstRow;
    if (cx >= 0 && cx < columns && cy >= 0 && cy < rows)
        return cy * columns + cx;
    return -1;
}

// The cells are one flat array over the rectangle the placed objects cover at the start, with a
// margin; an object that later leaves it is tested against everything.
void CollisionGrid::coverPlacedObjects(const std::vector<Sized>& sized) {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (const Sized& s : sized) {
        if (!placeable(s))
            continue;
        const int cx = cellNumber(s.entry.x), cy = cellNumber(s.entry.y);
        if (!any || cx < left)
            left = cx;
        if (!any || cx > right)
            right = cx;
        if (!any || cy < top)
            top = cy;
        if (!any || cy > bottom)
            bottom = cy;
        any = true;
    }
    if (!any)
        return;
    firstColumn = left - kMarginCells;
    firstRow = top - kMarginCells;
    columns = right - left + 1 + 2 * kMarginCells;
    rows = bottom - top + 1 + 2 * kMarginCells;
    buckets.assign(std::size_t(columns) * std::size_t(rows), Bucket{});
}

// Every object at once, cell after cell, so that each cell's run starts out contiguous.
void CollisionGrid::fileAll(const std::vector<Sized>& sized) {
    std::vector<int> cells;
    cells.reserve(sized.size());
    for (const Sized& s : sized) {
        cells.push_back(cellWhere(s));
        if (cells.back() >= 0)
            ++buckets[std::size_t(cells.back())].capacity;
    }
    std::uint32_t start = 0;
    for (Bucket& b : buckets) {
        b.start = start;
        if (b.capacity > 0)
            b.capacity += kSpareEntries;
        start += b.capacity;
    }
    entries.resize(start);
    for (int i = 0; i < int(objects.size()); ++i)
        file(i, cells[std::size_t(i)], sized[std::size_t(i)].entry);
    twice = holdsOneObjectTwice();
}

// One object at two list positions has one corner and one box, so both land in one cell (or both
// among those tested against everything): only the objects sharing a cell need comparing.
bool CollisionGrid::holdsOneObjectTwice() const {
    for (const Bucket& b : buckets)
        for (std::uint32_t k = b.start + 1; k < b.start + b.count; ++k)
            for (std::uint32_t m = b.start; m < k; ++m)
                if (objects[std::size_t(entries[k].index)] == objects[std::size_t(entries[m].index)])
                    return true;
    std::vector<GameObject*> seen;
    for (int i : everywhere)
        seen.push_back(objects[std::size_t(i)]);
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) != seen.end();
}

void CollisionGrid::place(int i) {
    const Sized s = sizedOf(i);
    const int cell = cellWhere(s), old = cellOf[std::size_t(i)];
    if (old == cell) {
        if (cell >= 0)
            entries[slotOf[std::size_t(i)]] = s.entry;
        return;
    }
    if (old != -2)
        unfile(i);
    file(i, cell, s.entry);
}

void CollisionGrid::file(int i, int cell, const Entry& e) {
    cellOf[std::size_t(i)] = cell;
    if (cell < 0) {
        everywhere.insert(std::upper_bound(everywhere.begin(), everywhere.end(), i), i);
        return;
    }
    Bucket& b = buckets[std::size_t(cell)];
    if (b.count == b.capacity)
        grow(b);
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
    if (slot != last) {
        entries[slot] = entries[last];
        slotOf[std::size_t(entries[slot].index)] = slot;
    }
    entries[last] = Entry{};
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

// collide's dx * dx + dy * dy from `me` to `e`; the same two products and one sum either way.
inline float CollisionGrid::distanceSquared(const Entry& e, const Entry& me) {
#ifdef __SSE2__
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(&e.x), _mm_loadu_ps(&me.x)); // dx, dy, -, -
    const __m128 squares = _mm_mul_ps(d, d);
    return _mm_cvtss_f32(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1))));
#else
    const float dx = e.x - me.x, dy = e.y - me.y;
    return dx * dx + dy * dy;
#endif
}

// collide's four strict box tests, NaN failing each as it does there.
inline bool CollisionGrid::boxesMeet(const Entry& e, const Entry& me) {
#ifdef __SSE2__
    const __m128 theirs = _mm_loadu_ps(&e.x), mine = _mm_loadu_ps(&me.x); // x, y, right, bottom
    const __m128 ends =
        _mm_shuffle_ps(theirs, mine, _MM_SHUFFLE(3, 2, 3, 2)); // e.right, e.bottom, me.right, me.bottom
    const __m128 starts = _mm_shuffle_ps(mine, theirs, _MM_SHUFFLE(1, 0, 1, 0)); // me.x, me.y, e.x, e.y
    return _mm_movemask_ps(_mm_cmpgt_ps(ends, starts)) == 0xF;
#else
    return (e.right > me.x) & (me.right > e.x) & (e.bottom > me.y) & (me.bottom > e.y);
#endif
}

// collide's own tests on the copies, in the same float sums, less the spawning shield: a pair it
// lets through may still come to nothing, one it stops never does anything. Each candidate is
// written and then kept or not, without a branch: which of them pass is anybody's guess.
void CollisionGrid::near(int i, int from, std::vector<int>& out) const {
    const Entry me = entries[slotOf[std::size_t(i)]];
    const bool stepsApart = !GameObject::overlapsOwnType(me.type);
    const int cell = cellOf[std::size_t(i)];
    const int column = cell % columns, row = cell / columns;
    const int left = std::max(column - 1, 0), right = std::min(column + 1, columns - 1);
    const int top = std::max(row - 1, 0), bottom = std::min(row + 1, rows - 1);
    // Neighbouring cells of a row whose runs lie end to end in `entries` (as fileAll laid them) are
    // read as one run, vacant spares and all: fewer, longer loops for the branch predictor.
    struct Run {
        std::uint32_t begin, end;
    };
    Run runs[9];
    int runCount = 0;
    std::size_t candidates = 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const Bucket* b = &buckets[std::size_t(r * columns + c)];
            const std::uint32_t begin = b->start;
            for (; c < right && b->start + b->capacity == b[1].start; ++c)
                ++b;
            runs[runCount++] = {begin, b->start + b->count};
            candidates += b->start + b->count - begin;
        }
    out.resize(candidates);
    std::size_t kept = 0;
    for (int k = 0; k < runCount; ++k) {
        for (const Entry *e = entries.data() + runs[k].begin, *end = entries.data() + runs[k].end; e != end;
             ++e) {
            const bool sameType = e->type == me.type;
            const bool pushes = sameType & stepsApart & (me.radiusSquared > distanceSquared(*e, me));
            const bool hits = !sameType & (e->team != me.team) & boxesMeet(*e, me);
            out[kept] = e->index;
            kept += (pushes | hits) & (e->index >= from) & (e->index != i);
        }
    }
    out.resize(kept);
    // Few enough that sorting them by insertion beats anything cleverer.
    for (std::size_t k = 1; k < out.size(); ++k)
        for (std::size_t m = k; m > 0 && out[m - 1] > out[m]; --m)
            std::swap(out[m - 1], out[m]);
    const auto rest = std::lower_bound(everywhere.begin(), everywhere.end(), from);
    if (rest == everywhere.end())
        return;
    const std::size_t cellsEnd = out.size();
    out.insert(out.end(), rest, everywhere.end());
    std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(cellsEnd), out.end());
}
