// The closing summary: one line of figures, each measured in this run. The game frame at 2,000
// enemies, on every core the process may use and pinned to one (their ratio: what the drawing
// threads give), and the threads it used; the largest crowds whose median frame fits 16.7 ms and 5 ms; the
// turned 32 x 32 sprite against SDL's own software renderer drawing the same image at the same places; the
// empty arena against a memset of the screen; and the literal frame (every pair, every grid point, sine and
// cosine per pixel, drawn at each call) against the game's frame, both at 2,000 enemies.
#include "Bench.h"
#include "GameFrames.h"
#include "PinnedToOneCore.h"

#include "numeric/Random.h"
#include "render/Draw.h"
#include "support/SpriteGame.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSprites = 1024; // sprites per timed batch

struct Placement {
    float x, y, angle;
};

// A 32 x 32 soft disc, transparent corners, like the game's art.
std::shared_ptr<Asset> disc() {
    auto a = std::make_shared<Asset>();
    a->width = a->height = 32;
    a->pixels.reset(new std::uint8_t[32 * 32 * 4]);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            const float dx = c + 0.5f - 16, dy = r + 0.5f - 16, d = (dx * dx + dy * dy) / 256.0f;
            std::uint8_t* p = a->pixels.get() + (r * 32 + c) * 4;
            p[0] = 255;
            p[1] = std::uint8_t(c * 8);
            p[2] = std::uint8_t(r * 8);
            p[3] = d >= 1.0f ? 0 : std::uint8_t(255 * (1.0f - d * d));
        }
    return a;
}

std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (int i = 0; i < kSprites; ++i) {
        const float x = float(Random::rand() % 1248), y = float(Random::rand() % 688);
        out.push_back({x, y, float(Random::rand() % 62832) / 10000.0f});
    }
    return out;
}

// ns per sprite: a recorded frame of kSprites turned sprites, written as the game writes its frames.
// 241 frames: about as long as SDL's 41 steps below take, so a short slow spell of the machine
// moves neither median much.
double oursPerSprite(const std::vector<Placement>& where) {
    auto game = std::make_shared<SpriteGame>();
    const int image = game->add(disc());
    Draw draw(game);
    return medianOfSteps(
               241, [] {},
               [&] {
                   draw.beginFrame();
                   for (const Placement& p : where)
                       draw.drawSprite(p.x, p.y, 32, 32, image, p.angle, 0);
                   draw.finishFrame();
               }) /
           kSprites;
}

// ns per sprite: SDL_RenderCopyEx, blended, onto a 1280 x 720 surface, then the renderer flushed.
double sdlPerSprite(const std::vector<Placement>& where) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    std::shared_ptr<Asset> image = disc();
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.get(), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = renderer && source ? SDL_CreateTextureFromSurface(renderer, source) : nullptr;
    double ns = 0.0;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        ns = medianOfSteps(
                 41, [] {},
                 [&] {
                     for (const Placement& p : where) {
                         const SDL_Rect box{int(p.x), int(p.y), 32, 32};
                         SDL_RenderCopyEx(renderer, texture, nullptr, &box, p.angle * 180.0 / M_PI, nullptr,
                                          SDL_FLIP_NONE);
                     }
                     SDL_RenderFlush(renderer);
                 }) /
             kSprites;
    } else {
        std::printf("SDL software renderer unavailable: %s\n", SDL_GetError());
    }
    if (texture)
        SDL_DestroyTexture(texture);
    if (source)
        SDL_FreeSurface(source);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (target)
        SDL_FreeSurface(target);
    return ns;
}

// The largest crowd (to within 2 %) whose median game frame fits budgetNs.
int largestCrowdWithin(double budgetNs) {
    auto fits = [&](int enemies) { return medianGameFrameNs(enemies, 7, FrameWay::Game) <= budgetNs; };
    int good = 0, bad = 250;
    while (fits(bad)) {
        good = bad;
        bad *= 2;
        if (bad > 64000)
            return good;
    }
    while (bad - good > std::max(10, good / 50)) {
        const int middle = (good + bad) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

} // namespace

KAVORYN_BENCH(summary, 900) {
    DataFolder folder;
    const double frame2000 = medianGameFrameNs(2000, 15, FrameWay::Game);
    double oneCore2000 = 0;
    {
        const PinnedToOneCore pinned;
        oneCore2000 = medianGameFrameNs(2000, 15, FrameWay::Game);
    }
    const int threads = Draw(std::make_shared<SpriteGame>()).drawingThreads();
    const double literal2000 = medianGameFrameNs(2000, 5, FrameWay::Literal);
    const double empty = medianEmptyArenaNs(200);
    const std::vector<Placement> where = placements();
    const double ours = oursPerSprite(where), sdl = sdlPerSprite(where);
    report.line("game frame, 2000 enemies (summary)", frame2000);
    report.line("game frame, 2000 enemies, pinned to one core", oneCore2000);
    report.line("game frame, 2000 enemies, literal reference", literal2000);
    report.line("game frame, empty arena", empty);
    report.line("drawSprite 32 x 32, random angles and places, recorded frame, per sprite", ours);
    report.line("SDL_RenderCopyEx 32 x 32, same places, software renderer, per sprite", sdl);
    const int within16 = largestCrowdWithin(16.7e6), within5 = largestCrowdWithin(5e6);
    std::printf("summary: threads=%d frame2000_ms=%.2f frame2000_one_core_ms=%.2f cores_speedup=%.2f "
                "enemies_16_7ms=%d enemies_5ms=%d sprite32_vs_sdl=%.2f "
                "empty_vs_memset=%.2f frame2000_vs_literal=%.1f\n",
                threads, frame2000 / 1e6, oneCore2000 / 1e6, frame2000 > 0 ? oneCore2000 / frame2000 : 0.0,
                within16, within5, ours > 0 ? sdl / ours : 0.0,
                report.floorNs > 0 ? empty / report.floorNs : 0.0,
                frame2000 > 0 ? literal2000 / frame2000 : 0.0);
}
