// The tier the sprite blends take under each cap. The drawing oracles loop over the caps to hold
// every tier to one reference, and the portable build runs the same oracles to hold the portable
// path: both pass vacuously if a cap does not reach the tier it names, or if a portable build
// still takes a SIMD tier.
#include "render/kernels/TierChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class TierChoiceTest : public ::testing::Test {
  protected:
    void TearDown() override { TierChoice::widest = BlendTier::Avx512; }
};

TEST_F(TierChoiceTest, EachCapTakesTheWidestTierTheBuildAndProcessorAllowUnderIt) {
    const BlendTier here = TierChoice::available();
#ifdef KAVORYN_PORTABLE_DRAW
    // Built without SIMD steps: the portable path under every cap, whatever the processor has.
    const BlendTier least = BlendTier::Portable;
    EXPECT_EQ(here, BlendTier::Portable);
#else
    // SSE2 is part of every x86-64 processor, so a SIMD build never goes below it.
    const BlendTier least = BlendTier::Sse2;
    EXPECT_GE(here, BlendTier::Sse2) << blendTierName(here);
#endif
    const struct {
        BlendTier cap, expected;
    } cases[] = {
        {BlendTier::Avx512, here},
        {BlendTier::Avx2, std::min(here, BlendTier::Avx2)},
        {BlendTier::Sse2, std::min(here, BlendTier::Sse2)},
        {BlendTier::Portable, least},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("cap ") + blendTierName(c.cap));
        TierChoice::widest = c.cap;
        EXPECT_EQ(TierChoice::active(), c.expected)
            << "expected " << blendTierName(c.expected) << ", got " << blendTierName(TierChoice::active());
    }
}

} // namespace
