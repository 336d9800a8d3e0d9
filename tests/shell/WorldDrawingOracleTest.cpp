// Whole scripted games three ways: as the game runs them (frames recorded and written over the
// drawing threads, the object pass through its cells), drawn at each call on one thread with the
// every-pair pass, and the literal reference (sine and cosine per sprite pixel, every grid point
// per push). Every frame's screen, every object and every grid point must agree bit for bit; a
// game whose drawing is skipped must leave every object and grid point as the others do.
#include "shell/WorldFixture.h"

#include "numeric/Random.h"
#include "objects/GameObject.h"
#include "objects/Player.h"
#include "render/Draw.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Way {
    const char* name;
    bool plainDrawing, plainObjectPass, literal, skipDrawing;
};

struct Prints {
    std::vector<std::uint64_t> screens, states; // per frame
};

class WorldDrawingOracle : public WorldFixture {
  protected:
    // Two fingerprints per frame: the screen; the objects' corners and flags with the grid.
    Prints play(Mode mode, const Way& way, std::uint32_t startState) {
        Random::setState(startState); // the same spawns every way
        restart();
        headless.setClock(5000);
        WorldFixture::play(mode);
        world->plainDrawing = way.plainDrawing;
        world->plainObjectPass = way.plainObjectPass;
        world->draw->literal = way.literal;
        world->draw->skipDrawing = way.skipDrawing;
        headless.mouse.left = true;
        Prints prints;
        for (int i = 0; i < 180 && !world->inMenu; ++i) {
            // Weave and aim about so volleys, hits, explosions and dents all happen.
            const int phase = (i / 30) % 4;
            headless.setKey(keyD, phase == 0);
            headless.setKey(keyS, phase == 1);
            headless.setKey(keyA, phase == 2);
            headless.setKey(keyW, phase == 3);
            headless.mouse.x = 100 + (i * 37) % 1080;
            headless.mouse.y = 80 + (i * 53) % 560;
            world->player->protectionTimer = 1000.0f;
            frame(i % 9 == 0 ? 40 : 16);
            std::uint64_t h = 1469598103934665603ull;
            // Eight bytes at a time: a whole screen every frame must not slow the test down.
            const auto mix = [&](const void* data, std::size_t bytes) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                std::size_t b = 0;
                for (std::uint64_t word; b + 8 <= bytes; b += 8) {
                    std::memcpy(&word, p + b, 8);
                    h = (h ^ word) * 1099511628211ull;
                }
                for (; b < bytes; ++b)
                    h = (h ^ p[b]) * 1099511628211ull;
            };
            mix(headless.screen.data(), headless.screen.size());
            prints.screens.push_back(h);
            h = 1469598103934665603ull;
            for (const auto& o : world->objects) {
                const float v[] = {o->x, o->y, o->prevX, o->prevY, float(o->alive), o->angle};
                mix(v, sizeof v);
            }
            mix(world->draw->gridPoints.data(), world->draw->gridPoints.size() * sizeof(GridPoint));
            prints.states.push_back(h);
        }
        headless.releaseAllKeys();
        headless.mouse = MouseState{};
        return prints;
    }
};

TEST_F(WorldDrawingOracle, EveryFrameMatchesTheOneThreadAndLiteralReferences) {
    const Way ways[] = {{"drawn at each call, every pair", true, true, false, false},
                        {"literal reference", true, true, true, false},
                        {"drawing skipped", false, false, false, true}};
    const std::uint32_t startState = Random::state();
    for (Mode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        const Prints game = play(mode, {"as the game runs", false, false, false, false}, startState);
        ASSERT_GT(game.states.size(), 100u) << "the game ended too soon to tell";
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            const Prints other = play(mode, way, startState);
            ASSERT_EQ(other.states.size(), game.states.size());
            for (std::size_t f = 0; f < game.states.size(); ++f) {
                ASSERT_EQ(other.states[f], game.states[f]) << "objects or grid, frame " << f;
                if (!way.skipDrawing) {
                    ASSERT_EQ(other.screens[f], game.screens[f]) << "screen, frame " << f;
                }
            }
        }
    }
}

} // namespace
