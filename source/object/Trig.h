// Cosine and sine of a single-precision angle, evaluated in double precision and rounded
// once, so that every platform's math library gives the same float.
#ifndef TOLVO_TRIG_H
#define TOLVO_TRIG_H

#include <cmath>

constexpr double kPi = 3.14159265358979323846;

inline float cos_f(float t) { return static_cast<float>(std::cos(static_cast<double>(t))); }
inline float sin_f(float t) { return static_cast<float>(std::sin(static_cast<double>(t))); }
inline float atan2_f(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

#endif
