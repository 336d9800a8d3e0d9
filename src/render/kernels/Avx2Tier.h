// Avx2Tier: the AVX2 tier, eight pixels a step: an unturned sprite's runs and a turned sprite's
// fixed-point rows. Only the instructions are wider: every lane takes the same single-precision
// products, sum and truncation as sse2::blendWithTerms, so the bytes are the same. Called through
// BlendDispatch, on processors that have AVX2 only.
#pragma once

#include "render/kernels/Sse2FixedTargets.h"
#include "render/kernels/TargetAttributes.h"
#include "render/kernels/TermPlanes.h"

#include <cstdint>

namespace drawkernels::avx2 {

// Eight neighbouring screen pixels at a time from target, blended with the source pixels from
// `first` on (see-through ones are written back unchanged, as sse2::blendFour's are): an unturned
// sprite's row. Returns how many pixels it blended, a multiple of eight up to count.
KAVORYN_AVX2 int blendRunWide(std::uint8_t* target, const TermPlanes& planes, long first, int count);

// sse2::blendRowFixed eight columns a step; rows shorter than eight columns go to it.
KAVORYN_AVX2 void blendRowFixedWide(std::uint8_t* buffer, const sse2::FixedSprite& sprite,
                                    const sse2::FixedRow& row, int from, int to, const float* rowTerms,
                                    const TermPlanes& planes, long rowStart);

} // namespace drawkernels::avx2
