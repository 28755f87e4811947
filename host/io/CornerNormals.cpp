#include "CornerNormals.h"

#include <cmath>
#include <cstdint>

namespace host::io {

namespace {

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit length, or zero when there is no direction to keep.
Vec3 Normalized(const Vec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 1e-300) || !std::isfinite(length)) return {0, 0, 0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

bool IsZero(const Vec3& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

int CornerCount(const TvPolygon& p) { return IsTriangle(p) ? 3 : 4; }

int32_t Corner(const TvPolygon& p, int k) { return CornerOf(p, k); }

} // namespace

Shading ShadingOf(const Object& object)
{
    const auto* tag = dynamic_cast<const PhongTag*>(object.FindTag(TV_TYPE_PHONG_TAG));
    if (tag == nullptr || !tag->on) return {};
    return Shading{true, tag->angle_limit, static_cast<double>(tag->angle)};
}

Vec3 PolygonNormal(std::span<const Vec3> points, const TvPolygon& polygon)
{
    // Newell's method: exact for a planar polygon, a fair mean for a bent quad, and unbothered
    // by repeated corners.
    const int n = CornerCount(polygon);
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const Vec3& p = points[static_cast<size_t>(Corner(polygon, k))];
        const Vec3& q = points[static_cast<size_t>(Corner(polygon, (k + 1) % n))];
        sum[0] += (p[1] - q[1]) * (p[2] + q[2]);
        sum[1] += (p[2] - q[2]) * (p[0] + q[0]);
        sum[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return Normalized(sum);
}

std::vector<std::array<Vec3, 4>> CornerNormals(std::span<const Vec3> points, std::span<const TvPolygon> polygons,
                                               const Shading& shading)
{
    std::vector<Vec3> face(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) face[i] = PolygonNormal(points, polygons[i]);

    std::vector<std::array<Vec3, 4>> out(polygons.size());
    if (!shading.smooth) {
        for (size_t i = 0; i < polygons.size(); ++i) out[i].fill(IsZero(face[i]) ? Vec3{0, 1, 0} : face[i]);
        return out;
    }

    // The polygons around every point, each once, as offsets into one list.
    std::vector<uint32_t> start(points.size() + 1, 0);
    for (const TvPolygon& p : polygons)
        for (int k = 0; k < CornerCount(p); ++k) ++start[static_cast<size_t>(Corner(p, k)) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint32_t> around(start.back());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < polygons.size(); ++i) {
        const TvPolygon& p = polygons[i];
        for (int k = 0; k < CornerCount(p); ++k) {
            const int32_t point = Corner(p, k);
            // A polygon that names one point twice is around it once.
            bool seen = false;
            for (int j = 0; j < k; ++j) seen = seen || Corner(p, j) == point;
            if (!seen) around[fill[static_cast<size_t>(point)]++] = static_cast<uint32_t>(i);
        }
    }

    const double min_cos = shading.angle_limit ? std::cos(shading.angle) : -2.0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const TvPolygon& p = polygons[i];
        const Vec3& own = face[i];
        for (int k = 0; k < CornerCount(p); ++k) {
            const auto point = static_cast<size_t>(Corner(p, k));
            Vec3 sum{0, 0, 0};
            for (uint32_t j = start[point]; j < fill[point]; ++j) {
                const Vec3& other = face[around[j]];
                if (IsZero(other)) continue;
                if (!IsZero(own) && Dot(own, other) < min_cos) continue;
                sum = Add(sum, other);
            }
            Vec3 n = Normalized(sum);
            if (IsZero(n)) n = IsZero(own) ? Vec3{0, 1, 0} : own;
            out[i][static_cast<size_t>(k)] = n;
        }
        if (IsTriangle(p)) out[i][3] = out[i][2];
    }
    return out;
}

} // namespace host::io
