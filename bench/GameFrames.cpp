/*
 * Builds Worlds on the installed headless kit and times their frames. A measurement takes a fresh
 * World, sets the flags for the requested way of running, starts play, runs five untimed frames
 * and then hands medianOfSteps the frame to time. Keys, mouse and clock belong to the one kit that
 * the cases share, so they are reset before a World is made and released after a measurement that
 * used them. The kit must be installed, and a DataFolder alive, before the first World is made.
 */
#include "GameFrames.h"

#include "modes/GameState.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"
#include "platform/kit/HeadlessKit.h"
#include "platform/kit/VirtualKeys.h"
#include "render/Draw.h"
#include "shell/World.h"

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {
// The cast is to a reference, so any other kind of installed kit throws std::bad_cast here.
HeadlessKit& headless() {
    return dynamic_cast<HeadlessKit&>(kit());
}

// Brings the arena back to `count` enemies: blue, purple and orange, done spawning in, spread over
// the arena but clear of the ship so the crowd lasts.
void fillArena(World& world, int count) {
    GameState& game = *world.currentGame;
    int present = int(std::count_if(world.objects.begin(), world.objects.end(),
                                    [](const std::shared_ptr<GameObject>& o) { return o->team == 2; }));
    // The seed is static and carries on from call to call, so positions depend on how many enemies
    // were made earlier in the process. The low 8 bits are dropped because they repeat quickly in
    // a generator of this kind.
    static std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % std::uint32_t(range));
    };
    // Starting at the number present adds only the shortfall: with 297 of 300 left, i runs 297,
    // 298, 299 and makes a blue, a purple and an orange. With enough present, nothing is added.
    for (int i = present; i < count; ++i) {
        float x = next(1200) + 20, y = next(640) + 20;
        if (std::abs(x - world.player->x) < 150 && std::abs(y - world.player->y) < 150)
            x = 40;
        std::shared_ptr<Enemy> e;
        switch (i % 4) {
        case 0:
        case 1:
            e = std::make_shared<EnemyBlue>(x, y, game.findAsset("enemy_blue"),
                                            game.findAsset("particle_blue"));
            break;
        case 2:
            e = std::make_shared<EnemyPurple>(x, y, game.findAsset("enemy_purple"),
                                              game.findAsset("particle_purple"));
            break;
        default:
            e = std::make_shared<EnemyOrange>(x, y, game.findAsset("enemy_orange"),
                                              game.findAsset("particle_orange"));
            break;
        }
        e->spawnTimer = 0.0f;
        world.objects.push_front(e);
    }
}

std::shared_ptr<World> worldInPlay(FrameWay way) {
    std::shared_ptr<World> world = freshWorld();
    // True for EveryPairPass and Literal; only Literal also changes the drawing, through the next
    // two flags.
    world->plainObjectPass = way != FrameWay::Game && way != FrameWay::GameLogic;
    world->plainDrawing = way == FrameWay::Literal;
    world->draw->literal = way == FrameWay::Literal;
    world->draw->skipDrawing = way == FrameWay::GameLogic;
    world->startMode(Mode::Evolved);
    world->startPlay();
    world->inMenu = false;
    world->frameTime = headless().clock();
    return world;
}
} // namespace

DataFolder::DataFolder() {
    // The working folder belongs to the whole process, so the old one is kept for the destructor
    // to restore.
    old = fs::current_path();
    std::string templ = (fs::temp_directory_path() / "kavoryn-bench-XXXXXX").string();
    dir = mkdtemp(templ.data());
    fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "images", dir / "images");
    fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "sounds", dir / "sounds");
    fs::current_path(dir);
}

DataFolder::~DataFolder() {
    // Leaves the folder before deleting it. The images and sounds inside are links, and remove_all
    // deletes links without following them, so the real data stays.
    fs::current_path(old);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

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

double medianGameFrameNs(int enemies, int runs, FrameWay way) {
    std::shared_ptr<World> world = worldInPlay(way);
    // The ship weaves left and right with the mouse held, aiming up and to the right.
    headless().mouse.x = 1100;
    headless().mouse.y = 150;
    headless().mouse.left = true;
    int frameNumber = 0;
    auto prepare = [&] {
        fillArena(*world, enemies);
        world->player->protectionTimer = 3000.0f; // no game over in the middle of a measurement
        // Frames 0 to 19 hold D and 20 to 39 hold A. The five warm-up frames count too, so timing
        // starts at frame 5.
        const bool right = (frameNumber++ / 20) % 2 == 0;
        headless().setKey(kKeyD, right);
        headless().setKey(kKeyA, !right);
    };
    for (int i = 0; i < 5; ++i) { // warm up: trails and explosions reach their usual numbers
        prepare();
        runFrame(*world);
    }
    const double ns = medianOfSteps(runs, prepare, [&] { runFrame(*world); });
    headless().releaseAllKeys();
    headless().mouse = MouseState{};
    return ns;
}

double medianEmptyArenaNs(int runs) {
    std::shared_ptr<World> world = worldInPlay(FrameWay::Game);
    for (int i = 0; i < 5; ++i)
        runFrame(*world);
    return medianOfSteps(
        runs, [] {}, [&] { runFrame(*world); });
}
