/*
 * Picks the table of row operations the glow runs with: the widest tier the processor has, unless
 * widest caps it lower.
 */
#include "platform/present/GlowSteps.h"

#include <algorithm>

// Each tier's table lives beside its code.
extern const GlowSteps kGlowStepsPlain;
#ifdef __SSE2__
extern const GlowSteps kGlowStepsSse2;
extern const GlowSteps kGlowStepsAvx2;
#endif

GlowSteps::Tier GlowSteps::widest = GlowSteps::Tier::Avx2;

GlowSteps::Tier GlowSteps::processorTier() {
#ifdef __SSE2__
    static const Tier tier = __builtin_cpu_supports("avx2") ? Tier::Avx2 : Tier::Sse2;
    return tier;
#else
    return Tier::Plain;
#endif
}

const GlowSteps& GlowSteps::forTier(Tier tier) {
#ifdef __SSE2__
    if (tier == Tier::Avx2)
        return kGlowStepsAvx2;
    if (tier == Tier::Sse2)
        return kGlowStepsSse2;
#else
    (void)tier;
#endif
    return kGlowStepsPlain;
}

const GlowSteps& GlowSteps::chosen() {
    // Tier lists its values from narrowest to widest, so the smaller of the two respects both
    // limits.
    return forTier(std::min(processorTier(), widest));
}
