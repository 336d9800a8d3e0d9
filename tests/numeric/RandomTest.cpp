/*
 * Checks that the state alone fixes the generator's sequence: state 1 gives five known values, and
 * setting a state again replays its draws.
 */
#include "numeric/Random.h"

#include <gtest/gtest.h>

TEST(Random, FirstValuesFromTheStartingStateFollowTheFormula) {
    Random::setState(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(e, Random::rand());
}

TEST(Random, StateCanBeSavedAndRestored) {
    Random::setState(12345);
    const int a = Random::rand(), b = Random::rand();
    Random::setState(12345);
    EXPECT_EQ(a, Random::rand());
    EXPECT_EQ(b, Random::rand());
    Random::setState(1);
}
