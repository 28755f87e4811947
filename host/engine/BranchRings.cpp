#include "host/engine/BranchRings.h"

#include <algorithm>

#include "host/engine/UnionFind.h"
#include "host/engine/ZeroArea.h"

namespace host::engine {

BranchRings FindBranchRings(std::span<const Point3> points, std::span<const TvPolygon> polygons)
{
    BranchRings out;
    auto valid = [&](const TvPolygon& p) { return p.c != p.d && NamesOnlyPoints(p, points.size()); };

    UnionFind sets(points.size());
    for (const TvPolygon& p : polygons)
        if (valid(p)) {
            sets.Join(p.a, p.d);
            sets.Join(p.b, p.c);
        }
    std::vector<bool> on_quad(points.size(), false);
    for (const TvPolygon& p : polygons)
        if (valid(p))
            for (int32_t i : {p.a, p.b, p.c, p.d}) on_quad[static_cast<size_t>(i)] = true;

    // Rings numbered in the order of their first point.
    size_t ring_count = 0;
    out.ring_of_point = sets.Numbers(on_quad, &ring_count);
    out.rings.resize(ring_count);
    std::vector<int32_t> members(ring_count, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t r = out.ring_of_point[i];
        if (r < 0) continue;
        Ring& ring = out.rings[static_cast<size_t>(r)];
        for (size_t k = 0; k < 3; ++k) ring.centre[k] += points[i][k];
        ++members[static_cast<size_t>(r)];
    }
    for (size_t r = 0; r < out.rings.size(); ++r)
        for (size_t k = 0; k < 3; ++k) out.rings[r].centre[k] /= static_cast<double>(members[r]);
    for (size_t i = 0; i < points.size(); ++i)
        if (const int32_t r = out.ring_of_point[i]; r >= 0)
            out.rings[static_cast<size_t>(r)].radius += Distance(points[i], out.rings[static_cast<size_t>(r)].centre) /
                                                        static_cast<double>(members[static_cast<size_t>(r)]);

    // Each ring's upper neighbour: the ring its quads' b and c lie on.
    std::vector<int32_t> up(out.rings.size(), -1);
    std::vector<bool> has_down(out.rings.size(), false);
    for (const TvPolygon& p : polygons) {
        if (!valid(p)) continue;
        const int32_t lower = out.ring_of_point[static_cast<size_t>(p.a)];
        const int32_t upper = out.ring_of_point[static_cast<size_t>(p.b)];
        if (lower == upper || up[static_cast<size_t>(lower)] >= 0) continue;
        up[static_cast<size_t>(lower)] = upper;
        has_down[static_cast<size_t>(upper)] = true;
    }

    // Branches: from every ring without a lower neighbour up to the ring without an upper one.
    for (size_t r = 0; r < out.rings.size(); ++r) {
        if (has_down[r]) continue;
        Branch branch;
        const auto id = static_cast<int32_t>(out.branches.size());
        for (int32_t k = static_cast<int32_t>(r); k >= 0 && out.rings[static_cast<size_t>(k)].branch < 0;
             k = up[static_cast<size_t>(k)]) {
            Ring& ring = out.rings[static_cast<size_t>(k)];
            if (!branch.rings.empty())
                branch.length += Distance(ring.centre, out.rings[static_cast<size_t>(branch.rings.back())].centre);
            ring.branch = id;
            ring.along = branch.length;
            branch.rings.push_back(k);
        }
        out.branches.push_back(std::move(branch));
    }

    // Where each branch starts: on a ring of an earlier branch other than its base, centred on
    // its own base ring's centre (within a small share of the rings' size, for the rounding of
    // the centres).
    std::vector<Point3> centres;
    std::vector<int32_t> candidates; // rings a branch may start on
    double max_radius = 0, extent = 0;
    for (const Ring& ring : out.rings) {
        max_radius = std::max(max_radius, ring.radius);
        for (double c : ring.centre) extent = std::max(extent, std::abs(c));
    }
    for (const Branch& branch : out.branches)
        for (size_t k = 1; k < branch.rings.size(); ++k) {
            centres.push_back(out.rings[static_cast<size_t>(branch.rings[k])].centre);
            candidates.push_back(branch.rings[k]);
        }
    const double tolerance = 1e-3 * max_radius + 1e-6 * extent + 1e-9;
    const PointGrid grid(centres, tolerance);
    for (size_t b = 0; b < out.branches.size(); ++b) {
        Branch& branch = out.branches[b];
        if (b == 0) continue; // the trunk
        const Point3& base = out.rings[static_cast<size_t>(branch.rings.front())].centre;
        double best = tolerance;
        for (int32_t i : grid.Within(base, tolerance)) {
            const Ring& ring = out.rings[static_cast<size_t>(candidates[static_cast<size_t>(i)])];
            if (ring.branch >= static_cast<int32_t>(b)) continue;
            const double d = Distance(ring.centre, base);
            if (branch.parent < 0 || d < best) {
                best = d;
                branch.parent = ring.branch;
            }
        }
        if (branch.parent < 0) {
            branch.grounded = true; // a root: it starts on no branch of the tree
        } else {
            const Branch& parent = out.branches[static_cast<size_t>(branch.parent)];
            branch.level = parent.level + 1;
            branch.grounded = parent.grounded;
            if (branch.grounded) branch.level = 0;
        }
    }
    return out;
}

} // namespace host::engine
