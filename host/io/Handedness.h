// The host works left-handed with Y up; glTF and OBJ are right-handed with Y up. Negating Z
// converts a point either way. A mirror turns the sense of every polygon, so the corners of
// each polygon are taken in the reverse order as well: faces keep facing outward, and the
// tree is neither mirrored nor turned inside out.
#ifndef TOLVO_HOST_IO_HANDEDNESS_H
#define TOLVO_HOST_IO_HANDEDNESS_H

#include <array>
#include <cstdint>

#include "sdk/tolvo_host_api.h"

namespace host::io {

using Vec3 = std::array<double, 3>;

// 0 - z rather than -z: a point on the mirror plane stays 0, not -0.
inline Vec3 ToRightHanded(const TvVector& p) { return {p.x, p.y, 0.0 - static_cast<double>(p.z)}; }
inline TvVector FromRightHanded(const Vec3& p)
{
    return TvVector{static_cast<TvReal>(p[0]), static_cast<TvReal>(p[1]), static_cast<TvReal>(-p[2])};
}

// Corner k (0 to 3) of a polygon: a, b, c or d.
inline int32_t CornerOf(const TvPolygon& p, int k)
{
    switch (k) {
    case 0: return p.a;
    case 1: return p.b;
    case 2: return p.c;
    default: return p.d;
    }
}

// A triangle repeats c in d.
inline bool IsTriangle(const TvPolygon& p) { return p.c == p.d; }

// For corner k of the reversed polygon, the corner of the original it comes from:
// a quad (a, b, c, d) becomes (a, d, c, b), a triangle (a, b, c, c) becomes (a, c, b, b), so
// that a triangle still repeats its third corner. Reversing twice gives the polygon back.
inline std::array<int, 4> ReversedCorners(const TvPolygon& p)
{
    if (IsTriangle(p)) return {0, 2, 1, 1};
    return {0, 3, 2, 1};
}

inline TvPolygon Reversed(const TvPolygon& p)
{
    const std::array<int, 4> order = ReversedCorners(p);
    return TvPolygon{CornerOf(p, order[0]), CornerOf(p, order[1]), CornerOf(p, order[2]), CornerOf(p, order[3])};
}

} // namespace host::io

#endif
