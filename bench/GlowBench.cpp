// The glow stage at 1280 x 720 on one core: working out the light and adding it over a copy of
// the picture (what SurfacePresenter does in place of its plain copy), on each tier this
// processor runs, on a busy arena-like picture.
#include "Bench.h"

#include "platform/present/Glow.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

KAVORYN_BENCH(GlowStage, 160) {
    constexpr int w = 1280, h = 720;
    std::vector<std::uint8_t> picture(std::size_t(w) * h * 4, 0), out(picture.size());
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        std::uint8_t* p = &picture[(std::size_t(random() % h) * w + random() % w) * 4];
        p[0] = std::uint8_t(random()), p[1] = std::uint8_t(random()), p[2] = std::uint8_t(random());
    }
    for (int y = 0; y < h; y += 40)
        for (int x = 0; x < w; ++x)
            picture[(std::size_t(y) * w + x) * 4] = 255;
    Glow glow(w, h);
    const struct {
        GlowSteps::Tier tier;
        const char* name;
    } tiers[] = {
        {GlowSteps::Tier::Plain, "plain"}, {GlowSteps::Tier::Sse2, "SSE2"}, {GlowSteps::Tier::Avx2, "AVX2"}};
    for (const auto& t : tiers) {
        if (t.tier > GlowSteps::processorTier())
            continue;
        const GlowSteps& steps = GlowSteps::forTier(t.tier);
        report.line(std::string("glow stage 1280 x 720, ") + t.name, medianNs(200, [&] {
                        glow.gather(picture.data(), w * 4, steps);
                        glow.addOnto(picture.data(), w * 4, out.data(), w * 4, steps);
                    }));
    }
    report.line("plain copy of the picture (what glow off does)", medianNs(200, [&] {
                    for (int y = 0; y < h; ++y)
                        std::copy_n(&picture[std::size_t(y) * w * 4], w * 4, &out[std::size_t(y) * w * 4]);
                }));
}
