// Draw's per-frame work: the clear, the warp grid (relax, draw, one object's push) and the
// rotating sprite blit at the sizes the game uses (particles 4 x 4, bullets 16 x 16, ships 32 x 32).
#include "Bench.h"
#include "PinnedToOneCore.h"

#include "numeric/Random.h"
#include "objects/GameObject.h"
#include "render/Asset.h"
#include "render/Draw.h"
#include "support/SpriteGame.h"

#include <sched.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// A mode that only hands out the images the benchmark made.
class BenchGame : public SpriteGame {
  public:
    // A size x size image like the game's art: a soft disc, transparent corners.
    int addDisc(int size) {
        auto a = std::make_shared<Asset>();
        a->width = a->height = size;
        a->pixels.reset(new std::uint8_t[std::size_t(size) * size * 4]);
        const float half = size / 2.0f;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c) {
                const float dx = c + 0.5f - half, dy = r + 0.5f - half;
                const float d = (dx * dx + dy * dy) / (half * half);
                std::uint8_t* p = a->pixels.get() + (std::size_t(r) * size + c) * 4;
                p[0] = 255;
                p[1] = static_cast<std::uint8_t>(c * 255 / size);
                p[2] = static_cast<std::uint8_t>(r * 255 / size);
                p[3] = d >= 1.0f ? 0 : static_cast<std::uint8_t>(255 * (1.0f - d * d));
            }
        return add(a);
    }
};

struct Placement {
    float x, y, angle;
};

// Positions all over the screen and angles over a full turn, drawn from the game's generator.
std::vector<Placement> placements(int count, bool turned) {
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(Random::rand() % 1240);
        const float y = static_cast<float>(Random::rand() % 680);
        const float angle = turned ? (Random::rand() % 62832) / 10000.0f : 0.0f;
        out.push_back({x, y, angle});
    }
    return out;
}

void spriteLine(BenchReport& report, Draw& draw, int image, int size, bool turned, const std::string& name) {
    const std::vector<Placement> where = placements(1024, turned);
    std::size_t next = 0;
    report.line(name, medianNs(20000, [&] {
                    const Placement& p = where[next++ & 1023];
                    draw.drawSprite(p.x, p.y, size, size, image, p.angle, 0);
                }));
}
} // namespace

KAVORYN_BENCH(drawClear, 100) {
    auto game = std::make_shared<BenchGame>();
    Draw draw(game);
    report.line("Draw::clear (whole screen, byte 3 kept)", medianNs(500, [&] { draw.clear(); }));
}

KAVORYN_BENCH(drawGrid, 110) {
    auto game = std::make_shared<BenchGame>();
    Draw draw(game);
    report.line("relaxGrid + drawGrid, grid at rest", medianNs(1000, [&] {
                    draw.relaxGrid(1.0f);
                    draw.drawGrid(nullptr);
                }));
    // Every point pushed some way from rest, restored before each run (a 30 KB copy).
    std::vector<GridPoint> dented = draw.gridPoints;
    for (GridPoint& p : dented) {
        p.x += static_cast<float>(Random::rand() % 1900) / 100.0f;
        p.y += static_cast<float>(Random::rand() % 1900) / 100.0f;
    }
    report.line("relaxGrid + drawGrid, every point dented", medianNs(1000, [&] {
                    draw.gridPoints = dented;
                    draw.relaxGrid(1.0f);
                    draw.drawGrid(nullptr);
                }));
}

KAVORYN_BENCH(drawPushGrid, 120) {
    auto game = std::make_shared<BenchGame>();
    Draw draw(game);
    // A ship-sized box over four grid points; pushes stop at the 20-pixel limit, so the work per
    // call stays the same: every one of the 1908 points is tested.
    auto ship = std::make_shared<GameObject>(32, 32, 620.0f, 340.0f, 0.0f, 0.0f, 0.0f, 0.0f, kPlayerType);
    report.line("pushGrid, one 32 x 32 box", medianNs(20000, [&] { draw.pushGrid(ship); }));
}

KAVORYN_BENCH(drawSprites, 130) {
    auto game = std::make_shared<BenchGame>();
    Draw draw(game);
    const int ship = game->addDisc(32), bullet = game->addDisc(16), particle = game->addDisc(4);
    spriteLine(report, draw, ship, 32, true, "drawSprite 32 x 32, random angles");
    spriteLine(report, draw, ship, 32, false, "drawSprite 32 x 32, angle 0");
    spriteLine(report, draw, bullet, 16, true, "drawSprite 16 x 16, random angles");
    spriteLine(report, draw, particle, 4, true, "drawSprite 4 x 4, random angles");
}

namespace {
// The time per sprite of a recorded frame of 1024 turned 32 x 32 sprites, written band by band as
// the game writes its frames; threads 0 lets the drawing choose as the game's does.
double spriteFrameNs(int threads) {
    auto game = std::make_shared<BenchGame>();
    Draw draw(game);
    if (threads > 0)
        draw.setDrawingThreads(threads);
    const int ship = game->addDisc(32);
    const std::vector<Placement> where = placements(1024, true);
    return medianNs(31,
                    [&] {
                        draw.beginFrame();
                        for (const Placement& p : where)
                            draw.drawSprite(p.x, p.y, 32, 32, ship, p.angle, 0);
                        draw.finishFrame();
                    }) /
           1024;
}

} // namespace

KAVORYN_BENCH(drawSpriteFrame, 131) {
    report.line("drawSprite 32 x 32, random angles, recorded frame of 1024, per sprite", spriteFrameNs(0));
}

// The same frame where the process gets one core although the machine has more: the drawing's
// own choice against the one-thread writer, in one run. Pinned so, the drawing counts one core
// and starts no helper; where nothing tells the process (other programs hold the cores), the
// helpers it started are left out once they are seen not to help: shown by asking for as many
// threads as the machine would give.
KAVORYN_BENCH(drawSpriteFramePinned, 132) {
    const int unpinned = Draw(std::make_shared<BenchGame>()).drawingThreads();
    const PinnedToOneCore pinned;
    const double chosen = spriteFrameNs(0);
    const double asked = spriteFrameNs(std::max(unpinned, 2));
    const double oneThread = spriteFrameNs(1);
    report.line("recorded frame of 1024, per sprite, pinned to one core, threads as chosen", chosen);
    report.line("recorded frame of 1024, per sprite, pinned to one core, " +
                    std::to_string(std::max(unpinned, 2)) + " threads asked",
                asked);
    report.line("recorded frame of 1024, per sprite, pinned to one core, one thread", oneThread);
    std::printf(
        "  pinned to one core: the drawing's choice takes %.2f times the one-thread writer, %d threads "
        "asked for %.2f times\n",
        chosen / oneThread, std::max(unpinned, 2), asked / oneThread);
}
