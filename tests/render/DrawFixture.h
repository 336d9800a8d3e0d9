// DrawFixture: a Draw on the headless kit's 1280 x 720 screen, with a SpriteGame as its mode, and
// helpers to read and paint screen pixels.
#pragma once

#include "render/Draw.h"
#include "render/kernels/TierChoice.h"
#include "support/KitFixture.h"
#include "support/SpriteGame.h"

#include <cstring>
#include <memory>

// Every cap on the sprite blends' tier, widest first: a processor without a tier takes the next it
// has, and a build without SIMD steps takes the portable one under every cap.
inline constexpr BlendTier kEveryBlendWay[] = {BlendTier::Avx512, BlendTier::Avx2, BlendTier::Sse2};
// The tier the blends really take under the cap now set, for failure messages.
inline const char* activeTierName() {
    return blendTierName(TierChoice::active());
}

class DrawFixture : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        game = std::make_shared<SpriteGame>();
        draw = std::make_unique<Draw>(game);
    }
    void TearDown() override {
        TierChoice::widest = BlendTier::Avx512; // a test that narrowed them may have stopped early
        draw.reset();
        KitFixture::TearDown();
    }

    std::uint8_t* at(int x, int y) {
        return headless.screen.data() + (std::size_t(x) + std::size_t(y) * 1280) * 4;
    }
    // The pixel as 0xAARRGGBB, for readable failure messages.
    std::uint32_t pixel(int x, int y) {
        const std::uint8_t* p = at(x, y);
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    void fillScreen(std::uint8_t value) {
        std::memset(headless.screen.data(), value, headless.screen.size());
    }

    std::shared_ptr<SpriteGame> game;
    std::unique_ptr<Draw> draw;
};
