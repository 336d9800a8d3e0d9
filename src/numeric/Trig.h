// Trig: the game's own sine, cosine and arc tangent. Every game computation calls these, never the C
// library's, because C libraries (and one library on processors with and without FMA) round a
// few results differently, and a replay must compute the same game on every machine.
// Their one rule: correctly rounded results, from correctly rounded IEEE additions, multiplications
// and divisions only, so they give the same bits on every compiler, processor and target.
#pragma once

namespace trig {

float sin(float x);
float cos(float x);
float atan2(float y, float x); // the same special values as the C library's: atan2(0, 0) = 0
double sin(double x);
double cos(double x);
double atan2(double y, double x);

} // namespace trig
