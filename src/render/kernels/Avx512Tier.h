// Avx512Tier: the AVX-512 tier (F and VL), the AVX2 tier's turned rows with the eight screen
// pixels read by one masked gather and written by one masked scatter. The same lanes and
// arithmetic, so the bytes are the same. Called through BlendDispatch, on processors that have
// AVX-512 F and VL only.
#pragma once

#include "render/kernels/Sse2FixedTargets.h"
#include "render/kernels/TargetAttributes.h"
#include "render/kernels/TermPlanes.h"

#include <cstdint>

namespace drawkernels::avx512 {

// avx2::blendRowFixedWide by gather and scatter: every row, whatever its length or place.
KAVORYN_AVX512 void blendRowFixedScatter(std::uint8_t* buffer, const sse2::FixedSprite& sprite,
                                         const sse2::FixedRow& row, int from, int to,
                                         const TermPlanes& planes, long rowStart);

} // namespace drawkernels::avx512
