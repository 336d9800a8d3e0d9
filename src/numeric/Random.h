// Random: the game's one random generator. state = state * 214013 + 2531011 (mod 2^32), result
// (state >> 16) & 0x7FFF, starting at 1 and never reseeded, so every run draws the same
// sequence. The C library's rand() is a different generator; the game never calls it, always
// Random::rand().
#pragma once

#include <cstdint>

class Random {
  public:
    static int rand(); // 0..32767
    // Tests save and restore the sequence around the draws they check.
    static std::uint32_t state();
    static void setState(std::uint32_t state);
};
