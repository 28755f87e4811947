// Rounding a double to single precision as the processor rounds it: to the nearest float,
// to infinity beyond the float range, a NaN kept as a NaN. A plain conversion of a value the
// float cannot hold is undefined behaviour in C++, and what a container, a leaf shape or the
// angles and lengths made from them hold may be anything.
#ifndef TOLVO_TOFLOAT_H
#define TOLVO_TOFLOAT_H

#include <cstdint>
#include <cstring>
#include <limits>

inline float to_float(double d)
{
    // Halfway between the largest float and 2^128: from there on the nearest float is infinity
    // (the halfway value itself rounds to the even one, infinity); below it the largest float.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (d != d) {
        // The sign and the upper payload bits, made quiet, as the processor keeps them.
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        const uint32_t f =
            (static_cast<uint32_t>(bits >> 32) & 0x80000000u) | 0x7fc00000u | (static_cast<uint32_t>(bits >> 29) & 0x003fffffu);
        float out;
        std::memcpy(&out, &f, sizeof out);
        return out;
    }
    return static_cast<float>(d);
}

#endif
