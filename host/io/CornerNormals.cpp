#include "host/io/CornerNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit length, or zero when there is no direction to keep.
[[gnu::always_inline]] inline Vec3 Normalized(const Vec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 1e-300) || !std::isfinite(length)) return {0, 0, 0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

bool IsZero(const Vec3& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

int CornerCount(const TvPolygon& p) { return IsTriangle(p) ? 3 : 4; }

int32_t Corner(const TvPolygon& p, int k) { return CornerOf(p, k); }

template <class PointAt>
Vec3 NewellNormal(const PointAt& point, const TvPolygon& polygon)
{
    // Newell's method: exact for a planar polygon, a fair mean for a bent quad, and unbothered
    // by repeated corners.
    const int n = CornerCount(polygon);
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const Vec3 p = point(static_cast<size_t>(Corner(polygon, k)));
        const Vec3 q = point(static_cast<size_t>(Corner(polygon, (k + 1) % n)));
        sum[0] += (p[1] - q[1]) * (p[2] + q[2]);
        sum[1] += (p[2] - q[2]) * (p[0] + q[0]);
        sum[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return Normalized(sum);
}

void Store(Vec3& out, const Vec3& n) { out = n; }
void Store(Normal& out, const Vec3& n) { out = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])}; }

// The normals of the polygons around one point that lie within the angle of a given normal,
// summed: a k-d tree over the distinct normals, each node with its bounding box and the sum of
// what it holds, so that a query adds whole nodes that lie inside and skips whole nodes that
// lie outside. Used only where a point has very many distinct normals around it, which no
// ordinary mesh has: the sum comes out in another order than the plain walk's.
class NormalTree {
public:
    NormalTree(std::vector<Vec3> normals, std::vector<double> weights)
        : normals_(std::move(normals)), weights_(std::move(weights))
    {
        order_.resize(normals_.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
        nodes_.reserve(4 * normals_.size() / kLeaf + 2);
        nodes_.emplace_back();
        Build(0, 0, order_.size());
    }

    // The weighted sum of the normals u with Dot(q, u) >= min_cos.
    Vec3 SumWithin(const Vec3& q, double min_cos) const
    {
        // The bounds below are exact up to rounding far below this margin; a node near the
        // limit is opened, and its normals are tested one by one as the plain walk tests them.
        constexpr double kMargin = 1e-9;
        Vec3 sum{0, 0, 0};
        uint32_t stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[stack[--top]];
            double lo = 0, hi = 0;
            for (int a = 0; a < 3; ++a) {
                const double x = q[a] * node.lo[a], y = q[a] * node.hi[a];
                lo += std::min(x, y);
                hi += std::max(x, y);
            }
            if (hi < min_cos - kMargin) continue;
            if (lo >= min_cos + kMargin) {
                sum = Add(sum, node.sum);
                continue;
            }
            if (node.left == 0) {
                for (size_t j = node.begin; j < node.end; ++j) {
                    const Vec3& u = normals_[order_[j]];
                    if (Dot(q, u) < min_cos) continue;
                    const double w = weights_[order_[j]];
                    sum = Add(sum, {u[0] * w, u[1] * w, u[2] * w});
                }
                continue;
            }
            stack[top++] = node.left;
            stack[top++] = node.left + 1;
        }
        return sum;
    }

private:
    static constexpr size_t kLeaf = 8;

    struct Node {
        Vec3 lo{}, hi{}, sum{};
        size_t begin = 0, end = 0;
        uint32_t left = 0; // its children are left and left + 1; 0 for a leaf
    };

    // Fills nodes_[slot] with the node over order_[begin, end), and its children below it.
    void Build(uint32_t slot, size_t begin, size_t end)
    {
        Node node;
        node.begin = begin;
        node.end = end;
        node.lo = {INFINITY, INFINITY, INFINITY};
        node.hi = {-INFINITY, -INFINITY, -INFINITY};
        node.sum = {0, 0, 0};
        for (size_t j = begin; j < end; ++j) {
            const Vec3& u = normals_[order_[j]];
            const double w = weights_[order_[j]];
            for (int a = 0; a < 3; ++a) {
                node.lo[a] = std::min(node.lo[a], u[a]);
                node.hi[a] = std::max(node.hi[a], u[a]);
            }
            node.sum = Add(node.sum, {u[0] * w, u[1] * w, u[2] * w});
        }
        if (end - begin > kLeaf) {
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (node.hi[a] - node.lo[a] > node.hi[axis] - node.lo[axis]) axis = a;
            const size_t middle = begin + (end - begin) / 2;
            std::nth_element(order_.begin() + static_cast<ptrdiff_t>(begin), order_.begin() + static_cast<ptrdiff_t>(middle),
                             order_.begin() + static_cast<ptrdiff_t>(end),
                             [&](uint32_t a, uint32_t b) { return normals_[a][axis] < normals_[b][axis]; });
            node.left = static_cast<uint32_t>(nodes_.size());
            nodes_.emplace_back();
            nodes_.emplace_back();
            Build(node.left, begin, middle);
            Build(node.left + 1, middle, end);
        }
        nodes_[slot] = node;
    }

    std::vector<Vec3> normals_;
    std::vector<double> weights_;
    std::vector<uint32_t> order_;
    std::vector<Node> nodes_;
};


// Past this many distinct normals around one point, the sums are taken from a NormalTree.
constexpr size_t kPlainWalkLimit = 32;

// A polygon that names one point twice is around it once.
bool FirstTimeAround(const TvPolygon& p, int k)
{
    const int32_t c = Corner(p, k);
    for (int j = 0; j < k; ++j)
        if (Corner(p, j) == c) return false;
    return true;
}

// The polygons around every point, each once, in ascending order, as offsets into one list:
// those around point i are around[start[i]] to around[start[i + 1] - 1].
struct PolygonsAround {
    LargeBuffer<uint32_t> start, around;
};

// Each thread owns a range of points and walks the polygons for the corners on them (only the
// blocks of polygons that stand on one of its points), so that every point's list comes out in
// the order of the polygons.
PolygonsAround PolygonsAroundPoints(size_t n_points, std::span<const TvPolygon> polygons)
{
    const size_t owners = ThreadsFor(polygons.size(), kWorkPerThread, kMaxThreads);
    const IndexBlocks blocks(polygons.size(), owners, [&](size_t i, const auto& note) {
        for (int k = 0; k < CornerCount(polygons[i]); ++k) note(static_cast<size_t>(Corner(polygons[i], k)));
    });
    PolygonsAround out;
    LargeBuffer<uint32_t>& start = out.start;
    start.resize(n_points + 1);
    start[0] = 0;
    ForEachShare(owners, [&](size_t t) {
        const std::pair<size_t, size_t> range = ShareOf(n_points, owners, t);
        const size_t lo = range.first, hi = range.second; // named, as a lambda below takes them
        std::fill(start.begin() + static_cast<ptrdiff_t>(lo) + 1, start.begin() + static_cast<ptrdiff_t>(hi) + 1, 0u);
        blocks.ForItemsNaming(lo, hi, [&](size_t i) {
            const TvPolygon& p = polygons[i];
            for (int k = 0; k < CornerCount(p); ++k) {
                const auto c = static_cast<size_t>(Corner(p, k));
                if (c >= lo && c < hi && FirstTimeAround(p, k)) ++start[c + 1];
            }
        });
    });
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    out.around.resize(start.back());
    LargeBuffer<uint32_t> fill(n_points);
    ForEachShare(owners, [&](size_t t) {
        const std::pair<size_t, size_t> range = ShareOf(n_points, owners, t);
        const size_t lo = range.first, hi = range.second;
        std::copy(start.begin() + static_cast<ptrdiff_t>(lo), start.begin() + static_cast<ptrdiff_t>(hi),
                  fill.begin() + static_cast<ptrdiff_t>(lo));
        blocks.ForItemsNaming(lo, hi, [&](size_t i) {
            const TvPolygon& p = polygons[i];
            for (int k = 0; k < CornerCount(p); ++k) {
                const auto c = static_cast<size_t>(Corner(p, k));
                if (c >= lo && c < hi && FirstTimeAround(p, k)) out.around[fill[c]++] = static_cast<uint32_t>(i);
            }
        });
    });
    return out;
}

// The corner's normal from the sum of what it averages, and its polygon's own normal.
Vec3 Finish(const Vec3& sum, const Vec3& own)
{
    const Vec3 n = Normalized(sum);
    if (!IsZero(n)) return n;
    return IsZero(own) ? Vec3{0, 1, 0} : own;
}

// The smooth normals of the corners around each point, point after point; every point's
// corners are its own, so that slices of points run on threads of their own.
template <class Out>
class PointSmoothing {
public:
    PointSmoothing(std::span<const TvPolygon> polygons, const LargeBuffer<Vec3>& face, const PolygonsAround& around,
                   const Shading& shading, LargeBuffer<std::array<Out, 4>>& out)
        : polygons_(polygons), face_(face), around_(around), shading_(shading),
          min_cos_(shading.angle_limit ? std::cos(shading.angle) : -2.0), out_(out)
    {}

    void Smooth(size_t at)
    {
        first_ = around_.around.data() + around_.start[at];
        last_ = around_.around.data() + around_.start[at + 1];
        if (first_ == last_) return;
        // The sum of every polygon with area around the point, in ascending order: what a
        // corner without area, and without a limit every corner, averages; its direction found
        // once, as most corners average every polygon around them.
        Vec3 all{0, 0, 0};
        for (const uint32_t* j = first_; j != last_; ++j)
            if (!IsZero(face_[*j])) all = Add(all, face_[*j]);
        all_normal_ = Normalized(all);
        if (!shading_.angle_limit || last_ - first_ <= 4) {
            for (const uint32_t* j = first_; j != last_; ++j) {
                const Vec3& own = face_[*j];
                Assign(*j, at, !shading_.angle_limit || IsZero(own) ? FinishAll(own) : WithinNormal(own));
            }
            return;
        }
        SmoothByNormal(at);
    }

private:
    Vec3 FinishAll(const Vec3& own) const
    {
        if (!IsZero(all_normal_)) return all_normal_;
        return IsZero(own) ? Vec3{0, 1, 0} : own;
    }

    // The corner's normal within the angle of `own`, summed over the polygons in ascending
    // order; where none is left out, that sum is the whole one, to the bit. Most corners leave
    // none out: the sum is taken only where one is left out.
    Vec3 WithinNormal(const Vec3& own) const
    {
        auto left_out = [&](uint32_t j) { return !IsZero(face_[j]) && Dot(own, face_[j]) < min_cos_; };
        if (std::none_of(first_, last_, left_out)) return FinishAll(own);
        Vec3 sum{0, 0, 0};
        for (const uint32_t* j = first_; j != last_; ++j)
            if (!IsZero(face_[*j]) && !left_out(*j)) sum = Add(sum, face_[*j]);
        return Finish(sum, own);
    }

    // Every corner of polygon i that stands on `at` takes n.
    void Assign(size_t i, size_t at, const Vec3& n)
    {
        const TvPolygon& p = polygons_[i];
        for (int k = 0; k < 4; ++k)
            if (static_cast<size_t>(Corner(p, k)) == at) Store(out_[i][static_cast<size_t>(k)], n);
    }

    // Many polygons share the point: polygons with the same normal share one sum, taken from a
    // NormalTree past kPlainWalkLimit distinct normals.
    void SmoothByNormal(size_t at)
    {
        by_normal_.clear();
        for (const uint32_t* j = first_; j != last_; ++j) {
            std::array<uint64_t, 3> bits;
            std::memcpy(bits.data(), face_[*j].data(), sizeof bits);
            by_normal_.push_back({bits, *j});
        }
        std::sort(by_normal_.begin(), by_normal_.end());
        group_starts_.clear();
        for (size_t g = 0; g < by_normal_.size(); ++g)
            if (g == 0 || by_normal_[g].first != by_normal_[g - 1].first) group_starts_.push_back(g);
        group_starts_.push_back(by_normal_.size());

        std::optional<NormalTree> tree;
        if (group_starts_.size() - 1 > kPlainWalkLimit) {
            std::vector<Vec3> normals;
            std::vector<double> weights;
            for (size_t g = 0; g + 1 < group_starts_.size(); ++g) {
                const Vec3& u = face_[by_normal_[group_starts_[g]].second];
                if (IsZero(u)) continue;
                normals.push_back(u);
                weights.push_back(static_cast<double>(group_starts_[g + 1] - group_starts_[g]));
            }
            if (!normals.empty()) tree.emplace(std::move(normals), std::move(weights));
        }
        for (size_t g = 0; g + 1 < group_starts_.size(); ++g) {
            const Vec3& own = face_[by_normal_[group_starts_[g]].second];
            const Vec3 n = IsZero(own) ? FinishAll(own) : tree ? Finish(tree->SumWithin(own, min_cos_), own) : WithinNormal(own);
            for (size_t m = group_starts_[g]; m < group_starts_[g + 1]; ++m) Assign(by_normal_[m].second, at, n);
        }
    }

    std::span<const TvPolygon> polygons_;
    const LargeBuffer<Vec3>& face_;
    const PolygonsAround& around_;
    const Shading& shading_;
    double min_cos_;
    LargeBuffer<std::array<Out, 4>>& out_;
    // The point's polygons, and their whole sum's direction.
    const uint32_t* first_ = nullptr;
    const uint32_t* last_ = nullptr;
    Vec3 all_normal_{0, 0, 0};
    // The polygons of one point, sorted by their normal's bits, with a normal's first place.
    std::vector<std::pair<std::array<uint64_t, 3>, uint32_t>> by_normal_;
    std::vector<size_t> group_starts_;
};

template <class PointAt, class Out>
LargeBuffer<std::array<Out, 4>> CornerNormalsOf(size_t n_points, const PointAt& point, std::span<const TvPolygon> polygons,
                                                const Shading& shading)
{
    LargeBuffer<Vec3> face(polygons.size());
    LargeBuffer<std::array<Out, 4>> out(polygons.size());
    ForSlices(polygons.size(), kWorkPerThread, kMaxThreads, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            face[i] = NewellNormal(point, polygons[i]);
            // Flat faces are done; smooth ones are written below, a point at a time, and their
            // fresh pages are better touched here in order.
            for (Out& o : out[i]) Store(o, IsZero(face[i]) || shading.smooth ? Vec3{0, 1, 0} : face[i]);
        }
    });
    if (!shading.smooth) return out;
    const PolygonsAround around = PolygonsAroundPoints(n_points, polygons);
    ForSlices(n_points, kWorkPerThread, kMaxThreads, [&](size_t slice_begin, size_t slice_end) {
        PointSmoothing<Out> smoothing(polygons, face, around, shading, out);
        for (size_t at = slice_begin; at < slice_end; ++at) smoothing.Smooth(at);
    });
    return out;
}

} // namespace

Shading ShadingOf(const Object& object)
{
    const auto* tag = dynamic_cast<const PhongTag*>(object.FindTag(TV_TYPE_PHONG_TAG));
    if (tag == nullptr || !tag->on) return {};
    return Shading{true, tag->angle_limit, static_cast<double>(tag->angle)};
}

Vec3 PolygonNormal(std::span<const Vec3> points, const TvPolygon& polygon)
{
    return NewellNormal([points](size_t i) -> const Vec3& { return points[i]; }, polygon);
}

std::vector<std::array<Vec3, 4>> CornerNormals(std::span<const Vec3> points, std::span<const TvPolygon> polygons,
                                               const Shading& shading)
{
    auto point = [points](size_t i) { return points[i]; };
    const auto normals = CornerNormalsOf<decltype(point), Vec3>(points.size(), point, polygons, shading);
    return {normals.begin(), normals.end()};
}

LargeBuffer<std::array<Normal, 4>> CornerNormalsOfHostPoints(std::span<const TvVector> points,
                                                             std::span<const TvPolygon> polygons, const Shading& shading)
{
    auto point = [points](size_t i) { return ToRightHanded(points[i]); };
    return CornerNormalsOf<decltype(point), Normal>(points.size(), point, polygons, shading);
}

} // namespace host::io
