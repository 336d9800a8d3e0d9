// Draw's recorded frames: the calls of a frame kept in order, sorted into bands of screen rows (one
// per drawing thread), and written band by band, each band by one thread from start to end of the
// list, so the band stays in that core's cache while the clear, the grid and the sprites over it
// go in.
#include "render/Draw.h"

#include "render/DrawCommand.h"
#include "render/DrawWorkers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
constexpr int kMostThreads = 8;
} // namespace

void Draw::beginFrame() {
    commands.clear();
    frameTerms.clear();
    frameSpans.clear();
    gridSegments.clear();
    gridBandStart.clear();
    recordingFrame = !literal; // the literal reference always draws at each call
    // One band per drawing thread: a turned sprite over two bands is worked out in both, so
    // fewer, taller bands do less work. Measured on two cores against 120-row bands: 1,024 turned
    // sprites 1.66 -> 1.38 us a sprite, the 2,000-enemy frame about 10 % faster; two bands of
    // 360 rows (1.8 MB) still fit each core's second-level cache here. The first frame splits the
    // screen evenly; later ones where the last frame's bands ended together (balanceBands).
    const int threads = std::min(drawingThreadCount(), std::max(height, 1));
    if (int(bandTops.size()) != threads + 1 || bandTops.back() != height) {
        bandTops.resize(std::size_t(threads) + 1);
        for (int b = 0; b <= threads; ++b) bandTops[std::size_t(b)] = int((long long)height * b / threads);
    }
}

void Draw::discardFrame() {
    commands.clear();
    frameTerms.clear();
    frameSpans.clear();
    gridSegments.clear();
    gridBandStart.clear();
    recordingFrame = false;
}

int Draw::drawingThreadCount() const {
    static const int processors = int(std::thread::hardware_concurrency()); // asked once: it costs a system call
    const int threads = drawingThreads > 0 ? drawingThreads : processors;
    return std::min(std::max(threads, 1), kMostThreads);
}

void Draw::setDrawingThreads(int threads) {
    if (threads != drawingThreads) workers.reset();
    drawingThreads = threads;
}

void Draw::record(const DrawCommand& command) {
    // Rows off the screen are never written; a call with none left is dropped, and so is every
    // call of a frame that will not be drawn.
    if (skipping()) return;
    if (command.top < command.bottom && command.bottom > 0 && command.top < height) {
        commands.push_back(command);
        DrawCommand& kept = commands.back();
        kept.top = std::max(kept.top, 0);
        kept.bottom = std::min(kept.bottom, height);
    }
}

void Draw::finishFrame() {
    recordingFrame = false;
    if (skipping() || !screen || commands.empty()) {
        commands.clear();
        frameTerms.clear();
        frameSpans.clear();
        gridSegments.clear();
        gridBandStart.clear();
        return;
    }
    if (!workers) workers = std::make_unique<DrawWorkers>(drawingThreadCount() - 1);
    // The helpers wake while the calls are sorted into bands.
    workers->expectRun();
    // Command numbers grouped by band, in call order within each: count, then place.
    const int bands = int(bandTops.size()) - 1;
    bandStart.assign(std::size_t(bands) + 1, 0);
    for (const DrawCommand& c : commands)
        for (int b = bandOf(c.top); b <= bandOf(c.bottom - 1); ++b) ++bandStart[std::size_t(b) + 1];
    for (int b = 0; b < bands; ++b) bandStart[std::size_t(b) + 1] += bandStart[std::size_t(b)];
    bandCommands.resize(bandStart.back());
    std::vector<std::uint32_t> next(bandStart.begin(), bandStart.end() - 1);
    for (std::uint32_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        for (int b = bandOf(c.top); b <= bandOf(c.bottom - 1); ++b) bandCommands[next[std::size_t(b)]++] = i;
    }

    bandBusy.assign(std::size_t(bands), 0.0);
    bandEnd.assign(std::size_t(bands), 0.0);
    runStart = std::chrono::steady_clock::now();
    workers->run(bands, [](void* self, int band) { static_cast<Draw*>(self)->writeBand(band); }, this);
    balanceBands();
    commands.clear();
    frameTerms.clear();
    frameSpans.clear();
    gridSegments.clear();
    gridBandStart.clear();
}

void Draw::addGridSegment(int x, int y, int dx, int dy) {
    // What fillAxisSegment would draw nothing of is left out here.
    if (dx > 0 || dy > 0) pendingSegments.push_back({x, y, dx, dy});
}

void Draw::recordGrid(LineColour colour) {
    const int bands = int(bandTops.size()) - 1;
    // The bands a segment's pixels lie in; none when it is off the screen.
    const auto bandsOf = [&](const GridSegment& s, int& first, int& last) {
        if (s.dy == 0) {
            if (s.y < 0 || s.y >= height) return false;
            first = last = bandOf(s.y);
            return true;
        }
        if (s.x < 0 || s.x >= width) return false;
        const long top = std::max(s.y, 0), bottom = std::min<long>(long(s.y) + s.dy, height);
        if (top >= bottom) return false;
        first = bandOf(int(top));
        last = bandOf(int(bottom - 1));
        return true;
    };
    const std::size_t offsets = gridBandStart.size();
    gridBandStart.resize(offsets + std::size_t(bands) + 1, 0);
    std::uint32_t* start = gridBandStart.data() + offsets;
    int first = 0, last = 0;
    for (const GridSegment& s : pendingSegments)
        if (bandsOf(s, first, last))
            for (int b = first; b <= last; ++b) ++start[b + 1];
    start[0] = std::uint32_t(gridSegments.size());
    for (int b = 0; b < bands; ++b) start[b + 1] += start[b];
    gridSegments.resize(start[bands]);
    std::vector<std::uint32_t> next(start, start + bands);
    for (const GridSegment& s : pendingSegments)
        if (bandsOf(s, first, last))
            for (int b = first; b <= last; ++b) gridSegments[next[std::size_t(b)]++] = s;
    pendingSegments.clear();
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Grid;
    command.colour = colour;
    command.top = 0, command.bottom = height;
    command.e = int(offsets);
    record(command);
}

void Draw::writeBand(int band) {
    // Each thread its own products for spriteRotated.
    thread_local SpriteScratch threadScratch;
    const auto began = std::chrono::steady_clock::now();
    const Rows rows{bandTops[std::size_t(band)], bandTops[std::size_t(band) + 1]};
    for (std::uint32_t k = bandStart[std::size_t(band)]; k < bandStart[std::size_t(band) + 1]; ++k)
        replay(commands[bandCommands[k]], rows, threadScratch);
    const auto ended = std::chrono::steady_clock::now();
    bandBusy[std::size_t(band)] = std::chrono::duration<double>(ended - began).count();
    bandEnd[std::size_t(band)] = std::chrono::duration<double>(ended - runStart).count();
}

// The bands are shared out as the threads come for them, and a helper starts a little after the
// caller (waking it takes tens of microseconds here) while the frame's sprites may crowd one part
// of the screen: bands of equal height end at different times and the frame waits for the last.
// Each boundary moves toward the band that ended later, by half the rows that band writes in the
// time between the two ends, so next frame's bands (the scene changes little from frame to frame)
// end closer together. Any split gives the same bytes: each band is still written in call order.
void Draw::balanceBands() {
    const int bands = int(bandTops.size()) - 1;
    const int leastRows = std::max(height / (8 * bands), 1), mostStep = std::max(height / 16, 1);
    for (int b = 0; b + 1 < bands; ++b) {
        const std::size_t upper = std::size_t(b), lower = upper + 1;
        const double late = bandEnd[upper] - bandEnd[lower]; // > 0: the upper band ended later
        const std::size_t later = late > 0 ? upper : lower;
        const int laterRows = bandTops[later + 1] - bandTops[later];
        if (bandBusy[later] <= 0.0 || laterRows <= 0) continue;
        const double rowsPerSecond = laterRows / bandBusy[later];
        const int step = std::min(int(std::fabs(late) * rowsPerSecond / 2), mostStep);
        int& boundary = bandTops[lower];
        boundary += late > 0 ? -step : step;
        boundary = std::max(boundary, bandTops[upper] + leastRows);
        boundary = std::min(boundary, bandTops[lower + 1] - leastRows);
    }
}

void Draw::replay(const DrawCommand& c, Rows rows, SpriteScratch& scratch) {
    switch (c.kind) {
    case DrawCommand::Kind::Clear:
        clearRows(rows);
        break;
    case DrawCommand::Kind::Pixel:
        if (c.b >= rows.top && c.b < rows.bottom) setPixel(c.a, c.b, c.colour.red, c.colour.green, c.colour.blue);
        break;
    case DrawCommand::Kind::Line:
        steppedLine(c.a, c.b, c.c, c.d, c.colour, rows);
        break;
    case DrawCommand::Kind::AxisSegment:
        fillAxisSegment(c.a, c.b, c.c, c.d, c.colour, rows);
        break;
    case DrawCommand::Kind::Opaque: {
        const std::size_t rowBytes = std::size_t(c.c) * 4;
        const int from = std::max(c.b, rows.top), to = std::min(c.b + c.d, rows.bottom);
        for (int y = from; y < to; ++y) {
            const int i = y - c.b + c.g; // source row
            std::memcpy(screen + (std::size_t(c.a) + std::size_t(y) * width) * 4,
                        c.pixels + (std::size_t(i) * c.e + c.f) * 4, rowBytes);
        }
        break;
    }
    case DrawCommand::Kind::Alpha:
        blitAlphaRows(c.a, c.b, c.c, c.d, c.pixels, rows);
        break;
    case DrawCommand::Kind::Unrotated:
        spriteUnrotated({c.pixels, c.available, c.w, c.h, c.terms, c.spans}, c.a, c.b, rows);
        break;
    case DrawCommand::Kind::Rotated:
        spriteRotated({c.pixels, c.available, c.w, c.h, c.terms, c.spans}, c.a, c.b, c.cosine, c.sine, rows, scratch);
        break;
    case DrawCommand::Kind::Grid: {
        const std::uint32_t* start = gridBandStart.data() + c.e + bandOf(rows.top);
        for (std::uint32_t k = start[0]; k < start[1]; ++k) {
            const GridSegment& s = gridSegments[k];
            fillAxisSegment(s.x, s.y, s.dx, s.dy, c.colour, rows);
        }
        break;
    }
    case DrawCommand::Kind::RotatedEachPixel:
        spriteRotatedEachPixel({c.pixels, c.available, c.w, c.h}, c.a, c.b, c.cosine, c.sine, rows);
        break;
    }
}
