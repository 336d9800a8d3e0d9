// Whole frames of the program on the headless kit with the real data: a game frame with a crowded
// arena and a ship that moves and fires, a menu frame, and the time from start to the first
// presented menu frame.
#include "Bench.h"
#include "GameFrames.h"

#include "platform/kit/HeadlessKit.h"
#include "shell/World.h"

#include <memory>
#include <string>

namespace {
HeadlessKit& headless() {
    return dynamic_cast<HeadlessKit&>(kit());
}
} // namespace

KAVORYN_BENCH(wholeGameFrame, 300) {
    DataFolder folder;
    struct Size {
        int enemies, runs;
    };
    const Size sizes[] = {{50, 60}, {300, 40}, {1000, 15}, {2000, 7}};
    for (const Size& s : sizes) {
        const std::string what =
            "game frame, " + std::to_string(s.enemies) + " enemies, ship moving and firing";
        report.line(what, medianGameFrameNs(s.enemies, s.runs, FrameWay::Game));
        report.line(what + ", every-pair object pass (reference)",
                    medianGameFrameNs(s.enemies, s.runs, FrameWay::EveryPairPass));
    }
    headless().releaseAllKeys();
    headless().mouse = MouseState{};
}

KAVORYN_BENCH(wholeMenuFrame, 310) {
    DataFolder folder;
    std::shared_ptr<World> world = freshWorld();
    double ns = medianOfSteps(
        200, [] {}, [&] { runFrame(*world); });
    report.line("menu frame, main menu", ns);
}

KAVORYN_BENCH(startToFirstMenuFrame, 320) {
    DataFolder folder;
    std::shared_ptr<World> world;
    // From nothing to the first presented frame: the screen, every sound, the main menu's art.
    double ns = medianOfSteps(
        5, [&] { world.reset(); },
        [&] {
            world = std::shared_ptr<World>(new World());
            headless().update();
            world->frame();
            headless().update();
        });
    report.line("start to first presented menu frame (real data)", ns);
}

// The 2,000-enemy game frame alone, to profile: `kavoryn_bench frame2000` under perf or callgrind.
KAVORYN_BENCH(frame2000, 330) {
    DataFolder folder;
    report.line("game frame, 2000 enemies, ship moving and firing",
                medianGameFrameNs(2000, 15, FrameWay::Game));
}

// The same frame with its pictures recorded but not written: what the game's own thread spends,
// the part that stays on one core however the drawing is spread.
KAVORYN_BENCH(frame2000Logic, 332) {
    DataFolder folder;
    report.line("game frame, 2000 enemies, game thread only",
                medianGameFrameNs(2000, 41, FrameWay::GameLogic));
}

// A game frame in an empty arena (clear, grid, the ship, the HUD), to profile on its own.
KAVORYN_BENCH(emptyArena, 331) {
    DataFolder folder;
    report.line("game frame, empty arena", medianEmptyArenaNs(200));
}
