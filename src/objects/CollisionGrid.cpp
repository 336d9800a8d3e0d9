// Index: the cell limits; Lanes (the slot columns a bucket reads four at a time); building the
// grid (the constructor, sizing objects, choosing the cells' span and filing every object);
// keeping it current as objects move (place, file, unfile, grow); the queries (near, and
// nearInRuns with its SSE2 and plain versions of the run test).
#include "objects/CollisionGrid.h"

#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && !defined(KAVORYN_PORTABLE_DRAW)
#include <emmintrin.h>
#endif

namespace {
constexpr int kOutsizedBox = 1 << 20;       // pixels; a larger box is tested against everything
constexpr int kMinimumReach = 32;           // pixels; covers the 20-pixel separation radius and the ship
constexpr std::uint32_t kSpareSlots = 1;    // per occupied cell, for objects moving in during the pass
constexpr std::uint32_t kFirstCapacity = 4; // of a bucket that was empty when the pass began
constexpr std::uint32_t kReadAhead = 3;     // vacant slots after the last, for reads four at a time
constexpr int kVacant = -1;                 // list position of a slot holding no object

// Pixels either side of the origin beyond which the cells never reach: keeps the array small when a
// stray object lies far out (it is then tested against everything). The limit also keeps the
// corners' float sums within a fraction of a pixel, which the cell width relies on.
constexpr double kCoveredSpan = 16384.0;
constexpr int kMarginCells = 2;
} // namespace

void CollisionGrid::Lanes::resize(std::uint32_t count) {
    slots = count;
    const std::size_t n = std::size_t(count) + kReadAhead;
    for (std::vector<float>* v : {&x, &y, &right, &bottom})
        v->resize(n, 0.0f);
    type.resize(n, 0);
    team.resize(n, 0);
    index.resize(n, kVacant);
}

void CollisionGrid::Lanes::put(std::uint32_t slot, const Entry& e) {
    x[slot] = e.x;
    y[slot] = e.y;
    right[slot] = e.right;
    bottom[slot] = e.bottom;
    type[slot] = e.type;
    team[slot] = e.team;
    index[slot] = e.index;
}

void CollisionGrid::Lanes::move(std::uint32_t to, std::uint32_t from) {
    put(to, {x[from], y[from], right[from], bottom[from], type[from], team[from], index[from]});
    index[from] = kVacant;
}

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
    cellsPerPixel = 1.0 / (double(reach) + 2.0);
    cellOf.assign(objects.size(), -2);
    slotOf.assign(objects.size(), 0);
    radiusSquaredOf.resize(objects.size());
    coverPlacedObjects(sized);
    fileAll(sized);
}

CollisionGrid::Sized CollisionGrid::sizedOf(int i) const {
    GameObject& o = *objects[std::size_t(i)];
    const int width = o.getWidth(), height = o.getHeight();
    const Entry e{o.x, o.y, o.x + float(width), o.y + float(height), o.type, o.team, i};
    return {e, width, height, o.radiusSquared};
}

// Written so that NaN fails every test.
bool CollisionGrid::placeable(const Sized& s) const {
    return std::fabs(double(s.entry.x)) <= kCoveredSpan && std::fabs(double(s.entry.y)) <= kCoveredSpan &&
           s.width <= reach && s.height <= reach && s.radiusSquared <= reachSquared;
}

int CollisionGrid::cellWhere(const Sized& s) const {
    return placeable(s) ? cellFor(s.entry.x, s.entry.y) : -1;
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

// Every object at once, cell after cell, so that the cells of a row start out end to end.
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
            b.capacity += kSpareSlots;
        start += b.capacity;
    }
    lanes.resize(start);
    for (int i = 0; i < int(objects.size()); ++i) {
        radiusSquaredOf[std::size_t(i)] = sized[std::size_t(i)].radiusSquared;
        file(i, cells[std::size_t(i)], sized[std::size_t(i)].entry);
    }
    twice = holdsOneObjectTwice();
}

// One object at two list positions has one corner and one box, so both land in one cell (or both
// among those tested against everything): only the objects sharing a cell need comparing.
bool CollisionGrid::holdsOneObjectTwice() const {
    const auto objectIn = [&](std::uint32_t slot) { return objects[std::size_t(lanes.index[slot])]; };
    for (const Bucket& b : buckets)
        for (std::uint32_t k = b.start + 1; k < b.start + b.count; ++k)
            for (std::uint32_t m = b.start; m < k; ++m)
                if (objectIn(k) == objectIn(m))
                    return true;
    std::vector<GameObject*> seen;
    for (int i : everywhere)
        seen.push_back(objects[std::size_t(i)]);
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) != seen.end();
}

void CollisionGrid::place(int i) {
    const Sized s = sizedOf(i);
    radiusSquaredOf[std::size_t(i)] = s.radiusSquared;
    const int cell = cellWhere(s), old = cellOf[std::size_t(i)];
    if (old == cell) {
        if (cell >= 0)
            lanes.put(slotOf[std::size_t(i)], s.entry);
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
    lanes.put(slot, e);
    slotOf[std::size_t(i)] = slot;
}

// The bucket's last entry fills the hole, leaving its own slot vacant.
void CollisionGrid::unfile(int i) {
    const int cell = cellOf[std::size_t(i)];
    if (cell < 0) {
        everywhere.erase(std::lower_bound(everywhere.begin(), everywhere.end(), i));
        return;
    }
    Bucket& b = buckets[std::size_t(cell)];
    const std::uint32_t last = b.start + --b.count, slot = slotOf[std::size_t(i)];
    lanes.move(slot, last);
    if (slot != last)
        slotOf[std::size_t(lanes.index[slot])] = slot;
}

void CollisionGrid::grow(Bucket& b) {
    const std::uint32_t capacity = std::max(kFirstCapacity, b.capacity * 2);
    const std::uint32_t start = lanes.slots;
    lanes.resize(start + capacity);
    for (std::uint32_t k = 0; k < b.count; ++k) {
        lanes.move(start + k, b.start + k);
        slotOf[std::size_t(lanes.index[start + k])] = start + k;
    }
    b.start = start;
    b.capacity = capacity;
}

// Neighbouring cells of a row whose slots lie end to end (as fileAll laid them) are read as one run,
// vacant spares and all: fewer, longer loops for the branch predictor. Sorted by insertion: few
// enough that nothing cleverer pays.
void CollisionGrid::near(int i, int from, std::vector<int>& out) const {
    out.clear();
    const int cell = cellOf[std::size_t(i)];
    const int column = cell % columns, row = cell / columns;
    const int left = std::max(column - 1, 0), right = std::min(column + 1, columns - 1);
    Run runs[9];
    int count = 0;
    for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
        for (int c = left; c <= right; ++c) {
            const Bucket* b = &buckets[std::size_t(r * columns + c)];
            const std::uint32_t begin = b->start;
            for (; c < right && b->start + b->capacity == b[1].start; ++c)
                ++b;
            runs[count++] = {begin, b->start + b->count};
        }
    nearInRuns(i, from, runs, count, out);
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

// collide's own tests on the copies, in the same float sums, less the spawning shield: a pair it
// lets through may still come to nothing, one it stops never does anything. Slot by slot:
//   same type:  steps apart (its type does not overlap its own) and r² > dx * dx + dy * dy
//   otherwise:  other team and e.right > x, right > e.x, e.bottom > y, bottom > e.y
// NaN failing every comparison as it does in collide. With SSE2, four slots at a time without a
// branch (which of them pass is anybody's guess), lane by lane the same single-precision sums.
// The portable build (KAVORYN_PORTABLE_DRAW) takes the slot-by-slot loop, so the oracles reach it.
void CollisionGrid::nearInRuns(int i, int from, const Run* runs, int count, std::vector<int>& out) const {
    const std::uint32_t mine = slotOf[std::size_t(i)];
    const float x = lanes.x[mine], y = lanes.y[mine], right = lanes.right[mine], bottom = lanes.bottom[mine];
    const int type = lanes.type[mine], team = lanes.team[mine];
    const float radiusSquared = radiusSquaredOf[std::size_t(i)];
    const bool stepsApart = !GameObject::overlapsOwnType(type);
#if defined(__SSE2__) && !defined(KAVORYN_PORTABLE_DRAW)
    const auto floats = [&](const std::vector<float>& v, std::uint32_t s) { return _mm_loadu_ps(&v[s]); };
    const auto ints = [&](const std::vector<int>& v, std::uint32_t s) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[s]));
    };
    const __m128 mx = _mm_set1_ps(x), my = _mm_set1_ps(y), mRight = _mm_set1_ps(right);
    const __m128 mBottom = _mm_set1_ps(bottom), mRadius = _mm_set1_ps(radiusSquared);
    const __m128i mType = _mm_set1_epi32(type), mTeam = _mm_set1_epi32(team), mIndex = _mm_set1_epi32(i);
    const __m128i beforeFrom = _mm_set1_epi32(from - 1), lane = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i apart = _mm_set1_epi32(stepsApart ? -1 : 0);
    for (const Run* run = runs; run != runs + count; ++run) {
        for (std::uint32_t s = run->begin, end = run->end; s < end; s += 4) {
            const __m128 ex = floats(lanes.x, s), ey = floats(lanes.y, s);
            const __m128 ends = _mm_and_ps(_mm_cmpgt_ps(floats(lanes.right, s), mx),
                                           _mm_cmpgt_ps(floats(lanes.bottom, s), my));
            const __m128 starts = _mm_and_ps(_mm_cmpgt_ps(mRight, ex), _mm_cmpgt_ps(mBottom, ey));
            const __m128 dx = _mm_sub_ps(ex, mx), dy = _mm_sub_ps(ey, my);
            const __m128 close = _mm_cmpgt_ps(mRadius, _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            const __m128i sameType = _mm_cmpeq_epi32(ints(lanes.type, s), mType);
            const __m128i sameTeam = _mm_cmpeq_epi32(ints(lanes.team, s), mTeam);
            const __m128i pushes = _mm_and_si128(_mm_and_si128(sameType, apart), _mm_castps_si128(close));
            const __m128i boxes = _mm_castps_si128(_mm_and_ps(ends, starts));
            const __m128i hits = _mm_andnot_si128(_mm_or_si128(sameType, sameTeam), boxes);
            // Within the run, from `from` on, not i itself; a vacant slot's -1 is before any `from`.
            const __m128i index = ints(lanes.index, s);
            const __m128i inRun = _mm_cmpgt_epi32(_mm_set1_epi32(int(end - s)), lane);
            const __m128i wanted = _mm_andnot_si128(_mm_cmpeq_epi32(index, mIndex),
                                                    _mm_and_si128(_mm_cmpgt_epi32(index, beforeFrom), inRun));
            const __m128i acts = _mm_and_si128(_mm_or_si128(pushes, hits), wanted);
            for (int bits = _mm_movemask_ps(_mm_castsi128_ps(acts)); bits != 0; bits &= bits - 1)
                out.push_back(lanes.index[s + std::uint32_t(__builtin_ctz(unsigned(bits)))]);
        }
    }
#else
    for (const Run* run = runs; run != runs + count; ++run) {
        for (std::uint32_t s = run->begin; s < run->end; ++s) {
            const int j = lanes.index[s];
            if (j < from || j == i)
                continue; // vacant slots too
            bool acts;
            if (lanes.type[s] == type) {
                const float dx = lanes.x[s] - x, dy = lanes.y[s] - y;
                acts = stepsApart && radiusSquared > dx * dx + dy * dy;
            } else {
                acts = lanes.team[s] != team && lanes.right[s] > x && right > lanes.x[s] &&
                       lanes.bottom[s] > y && bottom > lanes.y[s];
            }
            if (acts)
                out.push_back(j);
        }
    }
#endif
}
