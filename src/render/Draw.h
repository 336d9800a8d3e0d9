// Draw: the software renderer. Owns the screen (opened by the constructor), the camera offset and
// the background warp grid; every picture of the game is written pixel by pixel into the kit's
// buffer. Owned by World. Leaves byte 3 of a screen pixel alone (only blitOpaque copies whole
// image rows, alpha included).
//
// Index: Draw.cpp (the pixel operations, each writing the rows of one band), DrawGrid.cpp (the
// warp grid), DrawFrame.cpp (recorded frames written band by band over the drawing threads).
#pragma once

#include "render/GridPoint.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class GameState;
class GameObject;
class Player;
struct DrawCommand;
class DrawWorkers;

struct LineColour {
    std::uint8_t blue, green, red; // buffer order
};

class Draw {
public:
    explicit Draw(std::shared_ptr<GameState> game);
    ~Draw();
    Draw(const Draw&) = delete;
    Draw& operator=(const Draw&) = delete;

    void setGame(std::shared_ptr<GameState> game);
    bool setPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool drawLine(int x0, int y0, int x1, int y1, LineColour colour);
    void clear();
    void blitOpaque(float x, float y, int w, int h, const std::uint8_t* pixels);
    void blitAlpha(float x, float y, int w, int h, const std::uint8_t* pixels);
    void drawSprite(float x, float y, int w, int h, int imageIndex, float angle, int frame);
    void centreOn(std::shared_ptr<Player> player);
    void followPlayer(std::shared_ptr<Player> player);

    // The warp grid (GridPoint).
    void pushGrid(const std::shared_ptr<GameObject>& object);
    void relaxGrid(const float& delta);
    void drawGrid(std::shared_ptr<Player> player);

    // Recorded frames. Between beginFrame and finishFrame every pixel-writing call (setPixel,
    // drawLine, clear, the blits, drawSprite, drawGrid) is recorded in call order instead of
    // written; everything else happens at the call as always (return values, image look-ups and
    // their exceptions, the grid's points). finishFrame then writes the list a band of rows at a
    // time over the drawing threads, each band by one thread in call order, so every pixel gets
    // its writes in the order the calls made them: the same bytes as drawing at once. The images
    // a recorded call names must outlive finishFrame. Called on the game's thread only.
    void beginFrame();
    void finishFrame();           // writes nothing when skipDrawing is set
    void discardFrame();          // ends the recording and writes nothing
    bool recording() const { return recordingFrame; }
    // Threads that write a finished frame, the caller's included: 0 (the default) for one per
    // processor, 1 for the caller's alone. The bytes are the same for any number.
    void setDrawingThreads(int threads);

    // 53 x 36, row by row; empty when the screen did not open. A point moved by hand farther than
    // maxGridOffset from its rest is seen by pushGrid only after the next relaxGrid.
    std::vector<GridPoint> gridPoints;
    std::shared_ptr<GameState> game;   // shared with World; drawSprite's images come from it
    int width = 1280;
    int height = 720;
    int hudColumns = 8;
    int maxGridOffset = 0;             // pixels; 20 once the screen opened
    float cameraX = 0.0f, cameraY = 0.0f;                 // where the arena's origin is on screen
    float previousCameraX = 0.0f, previousCameraY = 0.0f; // before the latest followPlayer
    std::uint8_t* screen = nullptr;    // the kit's buffer, owned by the kit
    // True: a recorded frame keeps none of its calls and finishFrame writes nothing, so a run that
    // only needs the game's state (a replay being verified) spends next to nothing on pixels;
    // every call still answers and looks its image up as before. Calls made outside a recorded
    // frame (the menus) still draw. The screen keeps older pictures meanwhile.
    bool skipDrawing = false;
    // The slow reference the benchmark times a frame against, written the plain way: drawSprite
    // takes the sine and cosine for every pixel, pushGrid tests every grid point and drawLine steps
    // every segment pixel by pixel. Same bytes and grid points as the fast ways. Never recorded.
    bool literal = false;

    // Off: every Draw's recorded frames behave as with skipDrawing, for a caller that cannot
    // reach the World's Draw (a replay player deciding frame by frame which frames are seen).
    // On by default. Menu frames still draw: their opaque blits set the alpha bytes that a
    // game frame's clear keeps.
    static bool pixelWrites;
    // The sprite blends' steps: SSE2 four pixels at a time; AVX2 eight; AVX-512 eight with the
    // turned sprites' screen pixels read and written by gather and scatter. The bytes are the same
    // every way.
    enum class BlendSteps : std::uint8_t { Sse2, Avx2, Avx512 };
    // The widest steps the blends may take; they take the processor's widest up to this. For tests
    // and benchmarks, so every way can be held to the reference on one machine. Avx512 by default.
    static BlendSteps widestBlends;

private:
    bool skipping() const { return skipDrawing || !pixelWrites; }
    static BlendSteps blendSteps();

    friend class PushGridOracle; // the test that holds pushGrid to pushGridEveryPoint

    // Screen rows [top, bottom) a write may touch: the whole screen when drawing at once, one
    // band when a recorded frame is written.
    struct Rows {
        int top, bottom;
    };

    void buildGrid(int width, int height);
    // pushGrid the slow way, testing every point: the reference pushGrid must match, and what it
    // falls back to when gridPoints is not the 53 x 36 grid buildGrid made.
    void pushGridEveryPoint(const std::shared_ptr<GameObject>& object);
    // Blends one B,G,R,A image pixel over screen pixel (x, y); does nothing outside rows.
    void blendPixel(int x, int y, const std::uint8_t* bgra, Rows rows);
    // drawSprite's pixels: w x h read row after row, of which only the first `available` exist.
    struct SpriteSource {
        const std::uint8_t* pixels;
        long available;
        int w, h;
        const float* terms = nullptr; // blendTermsOf(pixels), when a recorded frame has them
        const int* spans = nullptr;   // rowSpansOf(pixels, available, w), when a recorded frame has them
    };
    // Per source pixel of a recorded frame's sprite image: image x a for blue, green, red and 0,
    // then 1 - a four times; the very floats the blend multiplies out, taken once per image and
    // frame instead of once per pixel drawn; after them the same by channel, for the AVX2 blends.
    // Made on the game's thread while recording, read by the drawing threads, dropped when the
    // frame is finished.
    const float* blendTermsOf(const std::uint8_t* pixels, long available);
    // Per row of a sprite image read w pixels a row (as many rows as the available pixels make),
    // the first and one past the last column that is not see-through (equal when none is): what a
    // sprite's rows would otherwise scan for at every call. Null when the image was taken at
    // another width this frame (the rows are scanned then). Made and dropped as blendTermsOf's
    // terms are.
    const int* rowSpansOf(const std::uint8_t* pixels, long available, int w);
    // drawSprite's three ways, all giving the per-pixel formula's bytes: angle 0; turned, with
    // per-column and per-row products and an exact integer floor (in fixed point, with the
    // doubles' floor wherever a target sits near a pixel edge, for boxes whose width and height
    // add up to under about 4,000 pixels); and turned pixel by pixel with std::floor, for angles
    // whose cosine is not finite or boxes too large for that floor.
    // spriteRotated's working space, one per drawing thread: cos dx and sin dx per column, the
    // same in fixed point, and per column of the row at hand the target pixel's number (-1: not
    // drawn).
    struct SpriteScratch {
        std::vector<double> terms;
        std::vector<int> fixed;
        std::vector<int> targets;
    };
    // Each writes only the pixels that fall in rows.
    void spriteUnrotated(const SpriteSource& sprite, int ix, int iy, Rows rows);
    void spriteRotated(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows,
                       SpriteScratch& scratch);
    void spriteRotatedEachPixel(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows);
    void spriteLiteral(const SpriteSource& sprite, int ix, int iy, float angle);
    // drawLine's axis-aligned case: dx or dy is 0; draws nothing unless the other is positive.
    void fillAxisSegment(int x0, int y0, int dx, int dy, LineColour colour, Rows rows);
    void steppedLine(int x0, int y0, int x1, int y1, LineColour colour, Rows rows);
    void clearRows(Rows rows);
    void blitAlphaRows(int ix, int iy, int w, int h, const std::uint8_t* pixels, Rows rows);
    // Writes one recorded call's pixels within rows.
    void replay(const DrawCommand& command, Rows rows, SpriteScratch& scratch);
    // Writes band `band` of the recorded frame; the drawing threads' task.
    void writeBand(int band);
    void record(const DrawCommand& command);
    Rows wholeScreen() const { return {0, height}; }
    // floor(v + 0.5): halves round up, exactly (the sum is formed in double, where it is exact).
    static int roundToPixel(float v);

    // pixels: no grid point lies farther than this (or maxGridOffset) from its rest on either
    // axis, so pushGrid visits only the rows and columns near the box. Taken afresh by relaxGrid,
    // grown by every push; rows share one rest y and columns one rest x, as buildGrid lays them.
    float gridReach = 0.0f;
    // spriteRotated's, drawing at once; kept between calls to spare the allocation.
    SpriteScratch scratch;

    bool recordingFrame = false;
    std::vector<DrawCommand> commands;        // this frame's calls, in call order
    std::vector<std::uint32_t> bandCommands;  // command numbers grouped by band, call order within each
    std::vector<std::uint32_t> bandStart;     // band b's numbers are [bandStart[b], bandStart[b + 1])
    int drawingThreads = 0;                   // as asked by setDrawingThreads
    int drawingThreadCount() const;           // as asked, or one per processor
    // Band b is rows [bandTops[b], bandTops[b + 1]), one band per drawing thread; set by
    // beginFrame, kept through the frame, moved between frames by balanceBands.
    std::vector<int> bandTops;
    int bandOf(int row) const {
        int b = 0;
        const int last = int(bandTops.size()) - 2;
        while (b < last && row >= bandTops[std::size_t(b) + 1]) ++b;
        return b;
    }
    // Per band of the frame being written, seconds: writing it, and from the run's start to its end.
    std::vector<double> bandBusy, bandEnd;
    std::chrono::steady_clock::time_point runStart;
    void balanceBands();
    std::unique_ptr<DrawWorkers> workers;     // made at the first finished frame that needs them
    // What a recorded frame works out once per image, by the address of the image's pixels: made on
    // the game's thread while recording, read by the drawing threads, dropped by clear when the
    // frame is finished. A value never moves once added. The value last found in each of a few
    // slots is kept at hand, so most of drawSprite's look-ups skip the hash.
    template <class Value>
    class FrameImages {
    public:
        Value* find(const std::uint8_t* pixels) {
            Recent& near = recent[slot(pixels)];
            if (near.pixels == pixels) return near.value;
            const auto made = values.find(pixels);
            if (made == values.end()) return nullptr;
            near = {pixels, &made->second};
            return near.value;
        }
        Value& add(const std::uint8_t* pixels) {
            Value& value = values[pixels];
            recent[slot(pixels)] = {pixels, &value};
            return value;
        }
        void clear() {
            values.clear();
            for (Recent& r : recent) r = {};
        }

    private:
        static std::size_t slot(const std::uint8_t* pixels) {
            const auto bits = reinterpret_cast<std::uintptr_t>(pixels);
            return (bits >> 4 ^ bits >> 10) % kSlots;
        }
        static constexpr std::size_t kSlots = 64;
        struct Recent {
            const std::uint8_t* pixels;
            Value* value; // into values
        };
        std::unordered_map<const std::uint8_t*, Value> values;
        Recent recent[kSlots] = {};
    };
    struct BlendTerms {
        // The newest holds the most pixels; older ones stay until the frame is finished, as
        // recorded calls may point into them.
        std::vector<std::unique_ptr<float[]>> versions;
        long available = 0;
    };
    FrameImages<BlendTerms> frameTerms; // blendTermsOf's, this frame
    struct RowSpans {
        int w;
        std::vector<int> spans;
    };
    FrameImages<RowSpans> frameSpans; // rowSpansOf's, this frame

    // A recorded drawGrid: its segments share one colour, so their order among themselves makes no
    // difference and they are kept sorted by band, written with the clear while the band is hot.
    struct GridSegment {
        int x, y, dx, dy; // as fillAxisSegment takes them
    };
    void addGridSegment(int x, int y, int dx, int dy);
    void recordGrid(LineColour colour);       // one command for the segments added since the last
    std::vector<GridSegment> pendingSegments; // added, not yet sorted
    std::vector<GridSegment> gridSegments;    // this frame's, each grid's sorted by band
    std::vector<std::uint32_t> gridBandStart; // per recorded grid, bands + 1 offsets into gridSegments
};
