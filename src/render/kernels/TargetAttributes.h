// TargetAttributes: the instruction sets the wider tiers' functions are compiled for, one function
// at a time. A whole file built with -mavx2 could let its inline code be linked into callers that
// run on processors without AVX2; an attribute on each function keeps those instructions inside it.
#pragma once

// AVX2 alone: no FMA, so no fused multiply-add can change a product or a sum.
#define KAVORYN_AVX2 __attribute__((target("avx2")))
// AVX-512 F and VL for the masked gathers and scatters, on 256-bit registers only.
#define KAVORYN_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))
