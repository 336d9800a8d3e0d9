// Rng: the generator's own fixed-seed random numbers (xorshift64*), so every run of the tool
// scatters the same stars and the same noise.
#pragma once

#include <cstdint>

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    float noise() { return float(uniform() * 2.0 - 1.0); } // [-1, 1)

  private:
    std::uint64_t state;
};
