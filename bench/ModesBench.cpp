// What the modes cost per frame at their busiest: an image lookup by name (done for every enemy
// made), a 16-enemy ring, an 18-enemy wall, and a HUD's text formatting.
#include "Bench.h"

#include "modes/EvolvedGame.h"
#include "modes/PatternSpawner.h"
#include "modes/WavesGame.h"
#include "render/Asset.h"

#include <memory>

namespace {

// Makes a game whose assets have only a name and an index, with no pixels, which is enough for
// looking images up and making enemies but not for drawing.
std::shared_ptr<EvolvedGame> gameWithNames() {
    auto game = std::make_shared<EvolvedGame>();
    const char* names[] = {"",
                           "bullet",
                           "particle_purple",
                           "particle_blue",
                           "particle_green",
                           "particle_orange",
                           "particle_trail",
                           "particle_bullet",
                           "particle_vyxdeath",
                           "vyx",
                           "enemy_purple",
                           "enemy_purple_mini",
                           "enemy_blue",
                           "enemy_purple",
                           "enemy_orange"};
    for (const char* name : names) {
        auto asset = std::make_shared<Asset>();
        asset->name = name;
        // Taken before the push, so the index equals the asset's position in the list.
        asset->index = static_cast<int>(game->assets.size());
        game->assets.push_back(asset);
    }
    return game;
}

SpawnArea screenArea() {
    SpawnArea area;
    // The bounds lie inside the 1280 x 720 area, 10 in from the left and top and 40 in from the
    // right and bottom.
    area.left = 10, area.top = 10, area.right = 1240, area.bottom = 680, area.width = 1280, area.height = 720;
    return area;
}

} // namespace

KAVORYN_BENCH(ModesSpawning, 250) {
    auto game = gameWithNames();
    // Volatile, so the compiler must keep each addition and cannot drop the timed calls as unused.
    volatile int sink = 0;
    report.line("findAsset of the last name (15-entry list)",
                medianNs(2001, [&] { sink = sink + game->findAsset("enemy_orange"); }));
    ObjectList objects;
    SpawnTarget target{objects, *game, [](int) {}};
    SpawnArea area = screenArea();
    // Clearing inside the timed body puts the cost of destroying the enemies into the figure and
    // starts the next run with an empty list; otherwise the list would grow through all 501 runs.
    report.line("ring of 16 enemies, made and released", medianNs(501, [&] {
                    PatternSpawner::ring(target, area, 640.0f, 360.0f);
                    objects.clear();
                }));
    report.line("wall of up to 18 orange enemies, made and released", medianNs(501, [&] {
                    WavesGame::spawnWall(target, area);
                    objects.clear();
                }));
    // The largest 32-bit int, so the text has the most digits and commas an int can need: 13
    // characters. Over 2001 runs that adds 26,013 to sink, far from overflowing it.
    report.line("score text with commas (2,147,483,647)",
                medianNs(2001, [&] { sink = sink + static_cast<int>(scoreText(2147483647).size()); }));
}
