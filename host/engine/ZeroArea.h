// Triangles without area: the collapsed tip of every branch (a ring of radius zero, whose
// points all coincide) and rings of radius zero elsewhere. A file format's triangle is what
// is judged, with its corners as single-precision numbers, as glTF stores them: a polygon
// (a, b, c, d) is the triangles (a, b, c) and (a, c, d), a polygon repeating c in d only the
// first.
#ifndef TOLVO_HOST_ENGINE_ZEROAREA_H
#define TOLVO_HOST_ENGINE_ZEROAREA_H

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/engine/PointGrid.h"
#include "sdk/tolvo_host_api.h"

namespace host::engine {

// The triangles of a polygon: one where it repeats c in d, else two.
inline size_t TrianglesOf(const TvPolygon& p) { return p.c == p.d ? 1 : 2; }

// Whether every corner of the polygon names one of `count` points.
inline bool NamesOnlyPoints(const TvPolygon& p, size_t count)
{
    for (int32_t i : {p.a, p.b, p.c, p.d})
        if (i < 0 || static_cast<size_t>(i) >= count) return false;
    return true;
}

// The area of a triangle, in double precision.
double TriangleArea(const Point3& a, const Point3& b, const Point3& c);

// Bits of a polygon's triangles that have an area.
enum : uint8_t { kFirstTriangle = 1, kSecondTriangle = 2 };

using Float3 = std::array<float, 3>;

bool TriangleHasArea(const Float3& a, const Float3& b, const Float3& c);
// The corners rounded to single precision first.
bool TriangleHasArea(const Point3& a, const Point3& b, const Point3& c);
bool TriangleHasArea(const TvVector& a, const TvVector& b, const TvVector& c);

// kFirstTriangle | kSecondTriangle as each has an area; a polygon naming a point outside
// `points` has none. The corners are judged as a file holds them: times `scale` (the file's
// units per host unit), then in single precision, so that the judgement is the writers'.
uint8_t TrianglesWithArea(std::span<const Point3> points, const TvPolygon& polygon, double scale = 1.0);

uint8_t TrianglesWithArea(std::span<const TvVector> points, const TvPolygon& polygon, double scale = 1.0);

// Per polygon, as above.
std::vector<uint8_t> TrianglesWithArea(std::span<const Point3> points, std::span<const TvPolygon> polygons, double scale = 1.0);

// How many triangles the masks keep.
size_t CountTriangles(std::span<const uint8_t> masks);

} // namespace host::engine

#endif
