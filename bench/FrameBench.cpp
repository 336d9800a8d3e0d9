// Whole frames of the program on the headless kit with the real data: a game frame with a crowded
// arena and a ship that moves and fires, a menu frame, and the time from start to the first
// presented menu frame.
#include "Bench.h"

#include "modes/GameState.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"
#include "platform/HeadlessKit.h"
#include "render/Draw.h"
#include "shell/World.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

HeadlessKit& headless() { return dynamic_cast<HeadlessKit&>(kit()); }

// A scratch working folder with the real images and sounds, so nothing is written into data/.
class DataFolder {
public:
    DataFolder() {
        old = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavoryn-bench-XXXXXX").string();
        dir = mkdtemp(templ.data());
        fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "images", dir / "images");
        fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "sounds", dir / "sounds");
        fs::current_path(dir);
    }
    ~DataFolder() {
        fs::current_path(old);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

private:
    fs::path old, dir;
};

// Median of `runs` timings of step, each after an untimed prepare.
template <class Prepare, class Step>
double medianOfSteps(int runs, Prepare prepare, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto a = std::chrono::steady_clock::now();
        step();
        auto b = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(b - a).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// One turn of the entry loop, 16 ms after the last.
void runFrame(World& world) {
    headless().advance(16);
    world.frame();
    headless().update();
}

std::shared_ptr<World> freshWorld() {
    headless().releaseAllKeys();
    headless().mouse = MouseState{};
    headless().setClock(1000); // the modes spawn nothing of their own before 3000 ms
    auto world = std::shared_ptr<World>(new World());
    runFrame(*world); // the controller question, answered No
    return world;
}

// Brings the arena back to `count` enemies: blue, purple and orange, done spawning in, spread over
// the arena but clear of the ship so the crowd lasts.
void fillArena(World& world, int count) {
    GameState& game = *world.currentGame;
    int present = int(std::count_if(world.objects.begin(), world.objects.end(),
                                    [](const std::shared_ptr<GameObject>& o) { return o->team == 2; }));
    static std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % std::uint32_t(range));
    };
    for (int i = present; i < count; ++i) {
        float x = next(1200) + 20, y = next(640) + 20;
        if (std::abs(x - world.player->x) < 150 && std::abs(y - world.player->y) < 150) x = 40;
        std::shared_ptr<Enemy> e;
        switch (i % 4) {
        case 0:
        case 1: e = std::make_shared<EnemyBlue>(x, y, game.findAsset("enemy_blue"), game.findAsset("particle_blue")); break;
        case 2: e = std::make_shared<EnemyPurple>(x, y, game.findAsset("enemy_purple"), game.findAsset("particle_purple")); break;
        default: e = std::make_shared<EnemyOrange>(x, y, game.findAsset("enemy_orange"), game.findAsset("particle_orange")); break;
        }
        e->spawnTimer = 0.0f;
        world.objects.push_front(e);
    }
}

// Median of `runs` game frames with `enemies` in the arena; plain takes the every-pair object pass.
double measureGameFrame(int enemies, int runs, bool plain) {
    std::shared_ptr<World> world = freshWorld();
    world->plainObjectPass = plain;
    world->startMode(0);
    world->startPlay();
    world->inMenu = false;
    world->frameTime = headless().clock();
    // The ship weaves left and right with the mouse held, aiming up and to the right.
    headless().mouse.x = 1100;
    headless().mouse.y = 150;
    headless().mouse.left = true;
    int frameNumber = 0;
    auto prepare = [&] {
        fillArena(*world, enemies);
        world->player->protectionTimer = 3000.0f; // no game over in the middle of a measurement
        const bool right = (frameNumber++ / 20) % 2 == 0;
        headless().setKey(0x44, right);
        headless().setKey(0x41, !right);
    };
    for (int i = 0; i < 5; ++i) { // warm up: trails and explosions reach their usual numbers
        prepare();
        runFrame(*world);
    }
    return medianOfSteps(runs, prepare, [&] { runFrame(*world); });
}

} // namespace

KAVORYN_BENCH(wholeGameFrame, 300) {
    DataFolder folder;
    struct Size {
        int enemies, runs;
    };
    const Size sizes[] = {{50, 60}, {300, 40}, {1000, 15}, {2000, 7}};
    for (const Size& s : sizes) {
        const std::string what = "game frame, " + std::to_string(s.enemies) + " enemies, ship moving and firing";
        report.line(what, measureGameFrame(s.enemies, s.runs, false));
        report.line(what + ", every-pair object pass (reference)", measureGameFrame(s.enemies, s.runs, true));
    }
    headless().releaseAllKeys();
    headless().mouse = MouseState{};
}

KAVORYN_BENCH(wholeMenuFrame, 310) {
    DataFolder folder;
    std::shared_ptr<World> world = freshWorld();
    double ns = medianOfSteps(200, [] {}, [&] { runFrame(*world); });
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
