#include "numeric/Random.h"

namespace {
std::uint32_t current = 1; // the whole program shares one sequence
}

int Random::rand() {
    current = current * 214013u + 2531011u;
    return int((current >> 16) & 0x7FFF);
}

std::uint32_t Random::state() {
    return current;
}

void Random::setState(std::uint32_t s) {
    current = s;
}
