// Draw: the software renderer. Owns the screen (opened by the constructor), the camera offset and
// the background warp grid; every picture of the game is written pixel by pixel into the kit's
// buffer. Owned by World. Leaves byte 3 of a screen pixel alone (only blitOpaque copies whole
// image rows, alpha included).
//
// Index: Draw.cpp (the drawing calls: each works out what it writes, then writes it at once through
// a RowWriter or hands it to the FrameRecorder), DrawGrid.cpp (the warp grid). The pixels
// themselves are written by kernels/RowWriter; recorded frames are FrameRecorder's.
#pragma once

#include "render/DeferredBlits.h"
#include "render/FrameRecorder.h"
#include "render/GridPoint.h"
#include "render/kernels/LineColour.h"
#include "render/kernels/RowWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

class Asset;
class GameState;
class GameObject;
class Player;
struct DrawCommand;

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
    // The same for a whole loaded image (the menus' pictures). While pixelWrites is off and no
    // frame is being recorded, these are kept instead of written (DeferredBlits) and written
    // before the next write that could show them, if no opaque full-screen picture covers them
    // first: the bytes come out as if written at once, without copying a background that is
    // painted over unseen every frame. A null image or one without pixels draws nothing.
    void blitOpaque(float x, float y, const std::shared_ptr<Asset>& image);
    void blitAlpha(float x, float y, const std::shared_ptr<Asset>& image);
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
    void finishFrame();  // writes nothing when skipDrawing is set
    void discardFrame(); // ends the recording and writes nothing
    bool recording() const { return recorder.recording(); }
    // Threads that write a finished frame, the caller's included: 0 (the default) for one per
    // processor the process may use, up to eight; 1 for the caller's alone. The bytes are the
    // same for any number.
    void setDrawingThreads(int threads) { recorder.setThreads(threads); }
    // The threads a finished frame is split over, as set or as counted (for the benchmarks).
    int drawingThreads() const { return recorder.threadsToUse(); }

    // 53 x 36, row by row; empty when the screen did not open. A point moved by hand farther than
    // maxGridOffset from its rest is seen by pushGrid only after the next relaxGrid.
    std::vector<GridPoint> gridPoints;
    std::shared_ptr<GameState> game; // shared with World; drawSprite's images come from it
    int width = 1280;
    int height = 720;
    int hudColumns = 8;
    int maxGridOffset = 0;                                // pixels; 20 once the screen opened
    float cameraX = 0.0f, cameraY = 0.0f;                 // where the arena's origin is on screen
    float previousCameraX = 0.0f, previousCameraY = 0.0f; // before the latest followPlayer
    std::uint8_t* screen = nullptr;                       // the kit's buffer, owned by the kit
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
    // On by default. The menus' pictures are kept meanwhile, not dropped (blitOpaque above): their
    // opaque blits set the alpha bytes that a game frame's clear keeps.
    static bool pixelWrites;
    // The sprite blends' instruction-set tier is chosen by TierChoice (kernels/TierChoice.h), which
    // tests and benchmarks can narrow.

  private:
    bool skipping() const { return skipDrawing || !pixelWrites; }
    bool deferring() const { return !pixelWrites && !recorder.recording() && screen; }
    // Writes the kept pictures at once, in call order. Called first by every write made at once
    // and by beginFrame, so nothing reaches the screen ahead of them and no recorded frame starts
    // with any kept.
    void writeDeferred();

    friend class PushGridOracle; // the test that holds pushGrid to pushGridEveryPoint

    void buildGrid(int width, int height);
    // pushGrid the slow way, testing every point: the reference pushGrid must match, and what it
    // falls back to when gridPoints is not the 53 x 36 grid buildGrid made.
    void pushGridEveryPoint(const std::shared_ptr<GameObject>& object);
    // The screen as it is now, for writing pixels at once or a recorded frame's bands.
    RowWriter writer() const { return RowWriter(screen, width, height); }
    // A call made between beginFrame and finishFrame: kept by the recorder unless skipping.
    void record(const DrawCommand& command);
    // A call made outside a recorded frame: written at once.
    void writeNow(const DrawCommand& command);
    // floor(v + 0.5): halves round up, exactly (the sum is formed in double, where it is exact).
    static int roundToPixel(float v);

    // pixels: no grid point lies farther than this (or maxGridOffset) from its rest on either
    // axis, so pushGrid visits only the rows and columns near the box. Taken afresh by relaxGrid,
    // grown by every push; rows share one rest y and columns one rest x, as buildGrid lays them.
    float gridReach = 0.0f;
    // The turned sprites' working space when drawing at once; kept between calls to spare the
    // allocation.
    RowWriter::SpriteScratch scratch;
    FrameRecorder recorder; // this Draw's recorded frames
    DeferredBlits deferred; // the menus' pictures while pixelWrites is off
};
