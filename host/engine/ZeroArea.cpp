/*
 * Decides which triangles of a polygon have an area once their corners are scaled and rounded to
 * single precision. Both kinds of point pass through one template, which rejects bad indices,
 * converts the corners and sets a bit per triangle that passes the exact-zero test. The masks can
 * then be counted to learn how many triangles remain.
 */
#include "host/engine/ZeroArea.h"

#include <cmath>

namespace host::engine {

namespace {

Float3 Rounded(double x, double y, double z) { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

Float3 Scaled(const Point3& p, double scale) { return Rounded(p[0] * scale, p[1] * scale, p[2] * scale); }
Float3 Scaled(const TvVector& p, double scale)
{
    // Multiplied in double and rounded once, after scaling: corners that differ in the host's
    // units may coincide in the file's.
    return Rounded(static_cast<double>(p.x) * scale, static_cast<double>(p.y) * scale, static_cast<double>(p.z) * scale);
}

template <typename P>
uint8_t MaskOf(std::span<const P> points, const TvPolygon& p, double scale)
{
    // Must come before the corners are fetched, since they are indexed unchecked.
    if (!NamesOnlyPoints(p, points.size())) return 0;
    auto at = [&](int32_t i) { return Scaled(points[static_cast<size_t>(i)], scale); };
    uint8_t mask = 0;
    if (TriangleHasArea(at(p.a), at(p.b), at(p.c))) mask |= kFirstTriangle;
    // A polygon repeating c in d can set only the first bit, so it yields 0 or 1, while a full
    // quad yields 3.
    if (p.c != p.d && TriangleHasArea(at(p.a), at(p.c), at(p.d))) mask |= kSecondTriangle;
    return mask;
}

} // namespace

// Half the length of the edges' cross product. The corners are not rounded here, so a sliver can
// measure above zero and still fail TriangleHasArea.
double TriangleArea(const Point3& a, const Point3& b, const Point3& c)
{
    const Point3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Point3 v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

bool TriangleHasArea(const Float3& p, const Float3& q, const Float3& r)
{
    if (p == q || q == r || p == r) return false;
    // In double precision the differences and products of single-precision numbers are exact.
    auto minus = [](const Float3& a, const Float3& b) {
        return Point3{double(a[0]) - double(b[0]), double(a[1]) - double(b[1]), double(a[2]) - double(b[2])};
    };
    const Point3 u = minus(q, p), v = minus(r, p);
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    // No tolerance: a thin triangle passes, while corners on one line such as (0,0,0), (1,1,1),
    // (2,2,2) cancel to zero. The components are tested unsquared, as tiny squares could underflow
    // to zero.
    return x != 0 || y != 0 || z != 0;
}

bool TriangleHasArea(const Point3& a, const Point3& b, const Point3& c)
{
    // Corners at 1 and 1 + 1e-9 both become 1 here and so count as one point.
    return TriangleHasArea(Rounded(a[0], a[1], a[2]), Rounded(b[0], b[1], b[2]), Rounded(c[0], c[1], c[2]));
}

bool TriangleHasArea(const TvVector& a, const TvVector& b, const TvVector& c)
{
    return TriangleHasArea(Rounded(a.x, a.y, a.z), Rounded(b.x, b.y, b.z), Rounded(c.x, c.y, c.z));
}

uint8_t TrianglesWithArea(std::span<const TvVector> points, const TvPolygon& p, double scale) { return MaskOf(points, p, scale); }

uint8_t TrianglesWithArea(std::span<const Point3> points, const TvPolygon& p, double scale) { return MaskOf(points, p, scale); }

// Masks keep the order of the polygons, with a 0 for those that lose both triangles, so an index
// fits both lists.
std::vector<uint8_t> TrianglesWithArea(std::span<const Point3> points, std::span<const TvPolygon> polygons, double scale)
{
    std::vector<uint8_t> masks(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) masks[i] = TrianglesWithArea(points, polygons[i], scale);
    return masks;
}

// Masks 3, 1 and 0 count as 3 triangles.
size_t CountTriangles(std::span<const uint8_t> masks)
{
    size_t n = 0;
    for (uint8_t m : masks) n += static_cast<size_t>((m & kFirstTriangle) != 0) + static_cast<size_t>((m & kSecondTriangle) != 0);
    return n;
}

} // namespace host::engine
