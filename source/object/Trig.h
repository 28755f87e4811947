// Cosine and sine of a single-precision angle, evaluated in double precision and rounded
// once, so that every platform's math library gives the same float.
#ifndef TOLVO_TRIG_H
#define TOLVO_TRIG_H

#include <cmath>
#include <numbers>

constexpr double kPi = std::numbers::pi;
// A quarter turn, pi / 2, in single precision.
constexpr float kQuarterTurn = static_cast<float>(kPi / 2);
static_assert(kQuarterTurn == 1.5707964f);

inline float cos_f(float t) { return static_cast<float>(std::cos(static_cast<double>(t))); }
inline float sin_f(float t) { return static_cast<float>(std::sin(static_cast<double>(t))); }
inline float atan2_f(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

#endif
