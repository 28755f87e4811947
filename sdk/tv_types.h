// The host's value types as the plug-in sees them.
#ifndef TOLVO_SDK_TV_TYPES_H
#define TOLVO_SDK_TV_TYPES_H

#include <cstdint>

#include "tolvo_host_api.h"

using LONG = int32_t;
using Real = TvReal; // double; float in edition 1.20
using Bool = bool;

// Point: three Reals. Layout-identical to the table's vector, so arrays pass unchanged.
using Vector = TvVector;
// Polygon: four point indices; a triangle repeats c in d.
using HostPolygon = TvPolygon;
// Per-polygon texture coordinates: four Vectors holding (u, v, 0).
using UVWQuad = TvUVWQuad;

inline Vector operator+(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector operator-(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector operator*(const Vector& a, Real s) { return {a.x * s, a.y * s, a.z * s}; }

#endif
