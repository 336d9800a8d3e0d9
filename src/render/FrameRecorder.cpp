// The calls of a frame are sorted into bands of screen rows (one per drawing thread) and written
// band by band, each band by one thread from start to end of the list, so the band stays in that
// core's cache while the clear, the grid and the sprites over it go in.
#include "render/FrameRecorder.h"

#include "render/DrawClock.h"
#include "render/DrawWorkers.h"
#include "render/UsableCores.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMostThreads = 8;
} // namespace

FrameRecorder::FrameRecorder() : usableCores(UsableCores::count()) {}
FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::begin(int screenWidth, int screenHeight) {
    clearFrame();
    width = screenWidth;
    height = screenHeight;
    recordingFrame = true;
    // One band per drawing thread: a turned sprite over two bands is worked out in both, so
    // fewer, taller bands do less work. Measured on two cores against 120-row bands: 1,024 turned
    // sprites 1.66 -> 1.38 us a sprite, the 2,000-enemy frame about 10 % faster; two bands of
    // 360 rows (1.8 MB) still fit each core's second-level cache here. The first frame splits the
    // screen evenly; later ones where the last frame's bands ended together (balanceBands).
    // While the drawing goes on one thread (the machine busy), one band: a split would only cost.
    const int threadsNow = workers ? workers->threadsForNextRun() : threadCount();
    const int bands = std::min(threadsNow, std::max(height, 1));
    if (int(bandTops.size()) != bands + 1 || bandTops.back() != height) {
        bandTops.resize(std::size_t(bands) + 1);
        for (int b = 0; b <= bands; ++b)
            bandTops[std::size_t(b)] = int((long long)height * b / bands);
    }
}

void FrameRecorder::discard() {
    clearFrame();
    recordingFrame = false;
}

void FrameRecorder::clearFrame() {
    commands.clear();
    frameTables.clear();
    gridSegments.clear();
    gridBandStart.clear();
}

int FrameRecorder::threadCount() const {
    // The processors the process may run on, not the machine's: under taskset or a container's
    // quota more threads than those only take turns, each band waiting for its thread's turn.
    const int asked = threads > 0 ? threads : usableCores;
    return std::min(std::max(asked, 1), kMostThreads);
}

void FrameRecorder::setThreads(int count) {
    if (count != threads)
        workers.reset();
    threads = count;
}

void FrameRecorder::record(const DrawCommand& command) {
    // Rows off the screen are never written; a call with none left is dropped.
    if (command.top < command.bottom && command.bottom > 0 && command.top < height) {
        commands.push_back(command);
        DrawCommand& kept = commands.back();
        kept.top = std::max(kept.top, 0);
        kept.bottom = std::min(kept.bottom, height);
    }
}

void FrameRecorder::finish(RowWriter bandWriter, bool writeNothing) {
    recordingFrame = false;
    if (writeNothing || commands.empty()) {
        clearFrame();
        return;
    }
    if (!workers)
        workers = std::make_unique<DrawWorkers>(threadCount() - 1);
    sortIntoBands();
    const int bands = int(bandTops.size()) - 1;
    bandBusy.assign(std::size_t(bands), 0.0);
    bandEnd.assign(std::size_t(bands), 0.0);
    writer = &bandWriter;
    runStart = DrawClock::seconds();
    workers->run(
        bands, [](void* self, int band) { static_cast<FrameRecorder*>(self)->writeBand(band); }, this);
    writer = nullptr;
    balanceBands();
    clearFrame();
}

// Command numbers grouped by band, in call order within each: count, then place.
void FrameRecorder::sortIntoBands() {
    const int bands = int(bandTops.size()) - 1;
    bandStart.assign(std::size_t(bands) + 1, 0);
    for (const DrawCommand& c : commands)
        for (int b = bandOf(c.top); b <= bandOf(c.bottom - 1); ++b)
            ++bandStart[std::size_t(b) + 1];
    for (int b = 0; b < bands; ++b)
        bandStart[std::size_t(b) + 1] += bandStart[std::size_t(b)];
    bandCommands.resize(bandStart.back());
    std::vector<std::uint32_t> next(bandStart.begin(), bandStart.end() - 1);
    for (std::uint32_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        for (int b = bandOf(c.top); b <= bandOf(c.bottom - 1); ++b)
            bandCommands[next[std::size_t(b)]++] = i;
    }
}

void FrameRecorder::addGridSegment(int x, int y, int dx, int dy) {
    // What fillAxisSegment would draw nothing of is left out here.
    if (dx > 0 || dy > 0)
        pendingSegments.push_back({x, y, dx, dy});
}

void FrameRecorder::recordGrid(LineColour colour) {
    const int bands = int(bandTops.size()) - 1;
    // The bands a segment's pixels lie in; none when it is off the screen.
    const auto bandsOf = [&](const GridSegment& s, int& first, int& last) {
        if (s.dy == 0) {
            if (s.y < 0 || s.y >= height)
                return false;
            first = last = bandOf(s.y);
            return true;
        }
        if (s.x < 0 || s.x >= width)
            return false;
        const long top = std::max(s.y, 0), bottom = std::min<long>(long(s.y) + s.dy, height);
        if (top >= bottom)
            return false;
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
            for (int b = first; b <= last; ++b)
                ++start[b + 1];
    start[0] = std::uint32_t(gridSegments.size());
    for (int b = 0; b < bands; ++b)
        start[b + 1] += start[b];
    gridSegments.resize(start[bands]);
    std::vector<std::uint32_t> next(start, start + bands);
    for (const GridSegment& s : pendingSegments)
        if (bandsOf(s, first, last))
            for (int b = first; b <= last; ++b)
                gridSegments[next[std::size_t(b)]++] = s;
    pendingSegments.clear();
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Grid;
    command.colour = colour;
    command.top = 0, command.bottom = height;
    command.grid.firstOffset = int(offsets);
    record(command);
}

void FrameRecorder::writeBand(int band) {
    // Each thread its own products for the turned sprites.
    thread_local RowWriter::SpriteScratch threadScratch;
    const double began = DrawClock::seconds();
    const RowWriter::Rows rows{bandTops[std::size_t(band)], bandTops[std::size_t(band) + 1]};
    for (std::uint32_t k = bandStart[std::size_t(band)]; k < bandStart[std::size_t(band) + 1]; ++k) {
        const DrawCommand& command = commands[bandCommands[k]];
        if (command.kind == DrawCommand::Kind::Grid)
            writeGrid(command, rows);
        else
            writer->writeCommand(command, rows, threadScratch);
    }
    const double ended = DrawClock::seconds();
    bandBusy[std::size_t(band)] = ended - began;
    bandEnd[std::size_t(band)] = ended - runStart;
}

// rows is one band: the grid's segments in it are one run of gridSegments.
void FrameRecorder::writeGrid(const DrawCommand& grid, RowWriter::Rows rows) {
    const std::uint32_t* start = gridBandStart.data() + grid.grid.firstOffset + bandOf(rows.top);
    for (std::uint32_t k = start[0]; k < start[1]; ++k) {
        const GridSegment& s = gridSegments[k];
        writer->fillAxisSegment(s.x, s.y, s.dx, s.dy, grid.colour, rows);
    }
}

// The bands are shared out as the threads come for them, and a helper starts a little after the
// caller (waking it takes tens of microseconds here) while the frame's sprites may crowd one part
// of the screen: bands of equal height end at different times and the frame waits for the last.
// Each boundary moves toward the band that ended later, by half the rows that band writes in the
// time between the two ends, so next frame's bands (the scene changes little from frame to frame)
// end closer together. Any split gives the same bytes: each band is still written in call order.
void FrameRecorder::balanceBands() {
    const int bands = int(bandTops.size()) - 1;
    const int leastRows = std::max(height / (8 * bands), 1), mostStep = std::max(height / 16, 1);
    for (int b = 0; b + 1 < bands; ++b) {
        const std::size_t upper = std::size_t(b), lower = upper + 1;
        const double late = bandEnd[upper] - bandEnd[lower]; // > 0: the upper band ended later
        const std::size_t later = late > 0 ? upper : lower;
        const int laterRows = bandTops[later + 1] - bandTops[later];
        if (bandBusy[later] <= 0.0 || laterRows <= 0)
            continue;
        const double rowsPerSecond = laterRows / bandBusy[later];
        const int step = std::min(int(std::fabs(late) * rowsPerSecond / 2), mostStep);
        int& boundary = bandTops[lower];
        boundary += late > 0 ? -step : step;
        boundary = std::max(boundary, bandTops[upper] + leastRows);
        boundary = std::min(boundary, bandTops[lower + 1] - leastRows);
    }
}
