// FrameRecorder: Draw's recorded frames. Between begin and finish it keeps each pixel-writing call
// Draw hands it, in call order, with the tables the frame's sprites share (FrameTables) and the
// grid's segments sorted by band; finish then writes the list a band of rows at a time over the
// drawing threads, each band by one thread in call order, so every pixel gets its writes in the
// order the calls made them: the same bytes as drawing at once. Owned by Draw, which calls it; it
// writes through the RowWriter it is given and never calls Draw. Called on the game's thread only.
#pragma once

#include "render/FrameTables.h"
#include "render/kernels/DrawCommand.h"
#include "render/kernels/LineColour.h"
#include "render/kernels/RowWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

class DrawWorkers;

class FrameRecorder {
  public:
    FrameRecorder();
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // Starts keeping calls for a screen of width x height pixels, dropping anything kept before.
    void begin(int width, int height);
    // Writes the kept calls through writer, unless writeNothing, and ends the frame.
    void finish(RowWriter writer, bool writeNothing);
    // Ends the frame and writes nothing.
    void discard();
    bool recording() const { return recordingFrame; }
    // Threads that write a finished frame, the caller's included: 0 (the default) for one per
    // processor the process may use (UsableCores), up to eight; 1 for the caller's alone. The
    // bytes are the same for any number.
    void setThreads(int threads);
    // What setThreads asked, or the count it stands for: the threads the helpers are made for.
    int threadsToUse() const { return threadCount(); }

    // Keeps a call for the frame: clipped to the screen's rows, dropped when none is left.
    void record(const DrawCommand& command);
    // The frame's per-image tables, for the sprite calls being recorded.
    FrameTables& tables() { return frameTables; }

    // A recorded drawGrid: its segments share one colour, so their order among themselves makes
    // no difference and they are kept sorted by band, written with the clear while the band is
    // hot. addGridSegment takes them as fillAxisSegment does; recordGrid makes one call of those
    // added since the last.
    void addGridSegment(int x, int y, int dx, int dy);
    void recordGrid(LineColour colour);

  private:
    void clearFrame();
    int threadCount() const; // as asked, or one per usable processor
    int bandOf(int row) const {
        int b = 0;
        const int last = int(bandTops.size()) - 2;
        while (b < last && row >= bandTops[std::size_t(b) + 1])
            ++b;
        return b;
    }
    void sortIntoBands();
    // Writes band `band` of the frame; the drawing threads' task.
    void writeBand(int band);
    void writeGrid(const DrawCommand& grid, RowWriter::Rows rows);
    void balanceBands();

    bool recordingFrame = false;
    int width = 0, height = 0;               // the screen's, pixels, as begin was told
    std::vector<DrawCommand> commands;       // this frame's calls, in call order
    std::vector<std::uint32_t> bandCommands; // command numbers grouped by band, call order within each
    std::vector<std::uint32_t> bandStart;    // band b's numbers are [bandStart[b], bandStart[b + 1])
    int threads = 0;                         // as asked by setThreads
    int usableCores;                         // UsableCores' answer when made
    // Band b is rows [bandTops[b], bandTops[b + 1]), one band per drawing thread; set by begin,
    // kept through the frame, moved between frames by balanceBands.
    std::vector<int> bandTops;
    // Per band of the frame being written, seconds: writing it, and from the run's start to its end.
    std::vector<double> bandBusy, bandEnd;
    double runStart = 0;                  // DrawClock seconds
    RowWriter* writer = nullptr;          // finish's, while the bands are written
    std::unique_ptr<DrawWorkers> workers; // made at the first finished frame that needs them
    FrameTables frameTables;

    struct GridSegment {
        int x, y, dx, dy; // as fillAxisSegment takes them
    };
    std::vector<GridSegment> pendingSegments; // added, not yet sorted
    std::vector<GridSegment> gridSegments;    // this frame's, each grid's sorted by band
    std::vector<std::uint32_t> gridBandStart; // per recorded grid, bands + 1 offsets into gridSegments
};
