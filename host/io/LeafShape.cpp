#include "host/io/LeafShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

struct P2 {
    double x, y;
};

double Cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Whether segments ab and cd share a point; `eps` is the area below which three points count
// as on one line.
bool Touch(const P2& a, const P2& b, const P2& c, const P2& d, double eps)
{
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    const auto side = [eps](double v) { return v > eps ? 1 : v < -eps ? -1 : 0; };
    const int s1 = side(d1), s2 = side(d2), s3 = side(d3), s4 = side(d4);
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    const auto within = [](const P2& p, const P2& q, const P2& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return (s1 == 0 && within(a, b, c)) || (s2 == 0 && within(a, b, d)) || (s3 == 0 && within(c, d, a)) ||
           (s4 == 0 && within(c, d, b));
}

bool InsideOrOn(const P2& p, const P2& a, const P2& b, const P2& c, double eps)
{
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

// A face seen along its normal's largest axis, turned so that it runs counter-clockwise.
struct FlatFace {
    std::vector<P2> p;
    double eps = 0; // an area that is no area at the face's size
};

// The face flattened, or the reason it cannot be: no area, or two corners in one place.
Result<FlatFace> Flatten(std::span<const TvVector> corners)
{
    const size_t n = corners.size();
    // The face's normal by Newell's method, which holds for concave faces and for corners
    // slightly off one plane; its length is twice the area.
    double normal[3] = {0, 0, 0};
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i < n; ++i) {
        const TvVector& p = corners[i];
        const TvVector& q = corners[(i + 1) % n];
        normal[0] += (static_cast<double>(p.y) - q.y) * (static_cast<double>(p.z) + q.z);
        normal[1] += (static_cast<double>(p.z) - q.z) * (static_cast<double>(p.x) + q.x);
        normal[2] += (static_cast<double>(p.x) - q.x) * (static_cast<double>(p.y) + q.y);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    FlatFace face;
    face.eps = size * size * 1e-12;
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(size > 0) || !(length > face.eps))
        return Result<FlatFace>::Failure("its corners lie on one line or in one point: the face has no area");
    const int axis = std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2]) ? 0
                     : std::fabs(normal[1]) >= std::fabs(normal[2])                                               ? 1
                                                                                                                  : 2;
    const double flip = normal[axis] < 0 ? -1.0 : 1.0;
    face.p.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double c[3] = {corners[i].x, corners[i].y, corners[i].z};
        const double u = c[(axis + 1) % 3], v = c[(axis + 2) % 3];
        face.p[i] = {u * flip, v};
    }
    for (size_t i = 0; i < n; ++i) {
        const P2& a = face.p[i];
        const P2& b = face.p[(i + 1) % n];
        if (std::fabs(a.x - b.x) <= size * 1e-12 && std::fabs(a.y - b.y) <= size * 1e-12)
            return Result<FlatFace>::Failure("corners " + std::to_string(i + 1) + " and " + std::to_string((i + 1) % n + 1) +
                                             " are in the same place");
    }
    return face;
}

// Convex: every corner turns left, and the turns add up to one full turn (a star whose corners
// all turn left goes round twice).
bool IsConvex(const FlatFace& face)
{
    const std::vector<P2>& p = face.p;
    const size_t n = p.size();
    double turning = 0;
    for (size_t i = 0; i < n; ++i) {
        const P2& a = p[(i + n - 1) % n];
        const P2& b = p[i];
        const P2& c = p[(i + 1) % n];
        const double cross = Cross(a, b, c);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        if (!(cross > face.eps)) return false;
        turning += std::atan2(cross, dot);
    }
    return std::fabs(turning - 2 * std::numbers::pi) < 1e-6;
}

// The triangles of a simple concave face by ear clipping; the reason where none can be cut.
Result<void> ClipEars(const FlatFace& face, std::vector<std::array<size_t, 3>>& triangles)
{
    const std::vector<P2>& p = face.p;
    const double eps = face.eps;
    const size_t n = p.size();
    std::vector<size_t> left(n);
    for (size_t i = 0; i < n; ++i) left[i] = i;
    // Walks round the face cutting ears; after a cut it looks at the corner before it again,
    // which the cut may have made an ear. A full round without one: nothing can be cut.
    size_t k = 0, tried = 0;
    while (left.size() > 3) {
        const size_t m = left.size();
        if (k >= m) k = 0;
        const size_t a = left[(k + m - 1) % m], b = left[k], c = left[(k + 1) % m];
        bool ear = Cross(p[a], p[b], p[c]) > eps;
        for (size_t i = 0; ear && i < m; ++i) {
            const size_t q = left[i];
            if (q != a && q != b && q != c && InsideOrOn(p[q], p[a], p[b], p[c], eps)) ear = false;
        }
        if (ear) {
            triangles.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            k = k == 0 ? 0 : k - 1;
            tried = 0;
        } else if (++tried > m) {
            return Result<void>::Failure("no triangle can be cut from it: it folds over itself");
        } else {
            k = (k + 1) % m;
        }
    }
    if (Cross(p[left[0]], p[left[1]], p[left[2]]) > eps) triangles.push_back({left[0], left[1], left[2]});
    return Result<void>::Success();
}

} // namespace

bool TriangulateFace(std::span<const TvVector> corners, std::vector<std::array<size_t, 3>>& triangles, std::string* error)
{
    const auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    triangles.clear();
    const size_t n = corners.size();
    if (n < 3) return fail("a face needs at least 3 corners");
    const Result<FlatFace> face = Flatten(corners);
    if (!face) return fail(face.error());
    if (IsConvex(*face)) {
        for (size_t i = 1; i + 1 < n; ++i) triangles.push_back({0, i, i + 1});
        return true;
    }
    if (n > kMaxConcaveCorners)
        return fail("a concave face of " + std::to_string(n) + " corners; a leaf shape's concave faces take at most " +
                    std::to_string(kMaxConcaveCorners) + " (split it into smaller faces)");
    // Ear clipping holds for simple faces only: one whose edges cross is refused first.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the last edge
            if (Touch(face->p[i], face->p[(i + 1) % n], face->p[j], face->p[(j + 1) % n], face->eps))
                return fail("its edges cross (edge " + std::to_string(i + 1) + " and edge " + std::to_string(j + 1) + ")");
        }
    const Result<void> clipped = ClipEars(*face, triangles);
    if (!clipped) return fail(clipped.error());
    return true;
}

std::string PolygonObjectProblem(const PolygonObject& object)
{
    // A tree's millions of points and polygons are looked through on several threads.
    const auto& points = object.points();
    const auto fits = [](double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; };
    const int32_t n = static_cast<int32_t>(points.size());
    const size_t bad_point = FirstWhere(points.size(), kWorkPerThread, kMaxThreads, [&](size_t i) {
        const TvVector& p = points.data()[i];
        return !fits(p.x) || !fits(p.y) || !fits(p.z);
    });
    if (bad_point < points.size())
        return "point " + std::to_string(bad_point) + " is no finite number within the range of a float (about ±3.4e38)";
    const auto& polygons = object.polygons();
    const size_t bad_polygon = FirstWhere(polygons.size(), kWorkPerThread, kMaxThreads, [&](size_t i) {
        const TvPolygon& q = polygons.data()[i];
        for (const int32_t c : {q.a, q.b, q.c, q.d})
            if (c < 0 || c >= n) return true;
        return false;
    });
    if (bad_polygon < polygons.size()) {
        const TvPolygon& q = polygons.data()[bad_polygon];
        for (const int32_t c : {q.a, q.b, q.c, q.d})
            if (c < 0 || c >= n)
                return "polygon " + std::to_string(bad_polygon) + " names point " + std::to_string(c) + ", but the shape has " +
                       std::to_string(n) + " points (counted from 0)";
    }
    if (const auto* uvw = dynamic_cast<const UVWTag*>(object.FindTag(TV_TYPE_UVW_TAG))) {
        const auto& quads = uvw->quads();
        const size_t bad = FirstWhere(quads.size(), kWorkPerThread, kMaxThreads, [&](size_t i) {
            const TvUVWQuad& q = quads.data()[i];
            for (const TvVector& c : {q.a, q.b, q.c, q.d})
                if (!fits(c.x) || !fits(c.y) || !fits(c.z)) return true;
            return false;
        });
        if (bad < quads.size())
            return "the texture coordinates of polygon " + std::to_string(bad) +
                   " are no finite numbers within the range of a float";
    }
    return {};
}

std::unique_ptr<PolygonObject> MakeLeafObject(const LeafShape& shape)
{
    auto object = PolygonObject::Make(static_cast<int32_t>(shape.points.size()), static_cast<int32_t>(shape.polygons.size()));
    if (!object) return nullptr;
    std::copy(shape.points.begin(), shape.points.end(), object->points().data());
    std::copy(shape.polygons.begin(), shape.polygons.end(), object->polygons().data());
    if (!shape.uvw.empty()) {
        auto tag = UVWTag::Make(static_cast<int32_t>(shape.uvw.size()));
        if (!tag) return nullptr;
        std::copy(shape.uvw.begin(), shape.uvw.end(), tag->quads().data());
        object->AttachTag(std::move(tag));
    }
    return object;
}

} // namespace host::io
