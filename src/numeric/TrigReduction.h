// TrigReduction: brings a non-negative finite angle to r in [-pi/4, pi/4] plus a count of
// quarter turns, as a double-double, for the game's own sine and cosine (Trig.cpp owns the use).
// Its one rule: r carries a relative error below 2^-100 for every double input, however large.
#pragma once

#include "numeric/DoubleDouble.h"

struct QuarterTurns {
    int quadrant = 0; // quarter turns taken off, modulo 4
    DoubleDouble r;   // what is left, radians, |r| <= pi/4 (a hair more where the turn count rounds)
};

// x >= 0 and finite.
QuarterTurns reduceQuarterTurns(double x);
