/*
 * Gives each wood and leaf point the level, position and phase that a wind shader sways it by. The
 * wood is first resolved into rings and branches; one wind value is worked out per ring, and wood
 * points copy the value of their ring. Leaf pieces then search a grid of ring centres for the
 * closest stretch of branch and take a value blended between its two rings. The ring values must
 * therefore be complete before the leaves are handled. Grounded branches keep zeros and are left
 * out of the leaf search.
 */
#include "host/engine/WindData.h"

#include <algorithm>
#include <cmath>

#include "host/engine/LeafCards.h"

namespace host::engine {

// Takes the fraction of index times the step, so no table or random state is needed and a given
// index gets the same phase in every run: 0 gives 0, 1 gives 0.618, 2 gives 0.236, 3 gives 0.854.
float BranchPhase(int32_t index)
{
    // The golden ratio's fractional steps: each new branch falls into the largest gap left.
    const double step = 0.6180339887498949;
    const double phase = std::fmod(static_cast<double>(index) * step, 1.0);
    return static_cast<float>(phase);
}

TreeWind DeriveWind(std::span<const Point3> wood_points, std::span<const TvPolygon> wood_polygons,
                    std::span<const Point3> leaf_points, std::span<const TvPolygon> leaf_polygons)
{
    TreeWind wind;
    const BranchRings structure = FindBranchRings(wood_points, wood_polygons);

    // Starts at zero for each ring, so the rings skipped below as grounded stay still.
    std::vector<WindPoint> of_ring(structure.rings.size());
    for (size_t r = 0; r < structure.rings.size(); ++r) {
        const Ring& ring = structure.rings[r];
        const Branch& branch = structure.branches[static_cast<size_t>(ring.branch)];
        if (branch.grounded) continue;
        WindPoint& w = of_ring[r];
        w.level = static_cast<float>(branch.level);
        // A ring 3 along a branch of length 4 gets 0.75; a branch without length gets 0 instead of
        // a division by zero.
        w.position = branch.length > 0 ? static_cast<float>(std::min(1.0, ring.along / branch.length)) : 0.0f;
        w.phase = BranchPhase(ring.branch);
    }
    wind.wood.resize(wood_points.size());
    for (size_t i = 0; i < wood_points.size(); ++i)
        if (const int32_t r = structure.ring_of_point[i]; r >= 0) wind.wood[i] = of_ring[static_cast<size_t>(r)];

    // The rings leaves may hang from, in a grid as fine as the mean distance between rings.
    std::vector<Point3> centres;
    // Runs parallel to the centres: the grid answers with an index into those, and this turns it
    // back into a ring number.
    std::vector<int32_t> ring_ids;
    double spacing = 0;
    size_t steps = 0;
    for (const Branch& branch : structure.branches) {
        if (branch.grounded) continue;
        for (int32_t r : branch.rings) {
            centres.push_back(structure.rings[static_cast<size_t>(r)].centre);
            ring_ids.push_back(r);
        }
        // A branch of n rings adds its length and n - 1 gaps. Lengths 6 with 4 rings and 2 with 3
        // rings give (6 + 2) / (3 + 2) = 1.6.
        if (branch.rings.size() > 1) {
            spacing += branch.length;
            steps += branch.rings.size() - 1;
        }
    }
    wind.leaves.resize(leaf_points.size());
    // Without a ring to hang from, the leaves keep their zeros; the search below indexes the
    // centres by the grid's answer and needs at least one.
    if (centres.empty()) return wind;
    const PointGrid grid(centres, steps > 0 ? spacing / static_cast<double>(steps) : 1.0);

    // A leaf hangs from the branch whose surface comes nearest to any of the leaf's points (the
    // branch taken as the cones between its ring centres): its base lies at the branch. The
    // rings looked at are those within reach of the nearest ring centre, a segment farther.
    std::vector<int32_t> place(structure.rings.size(), 0); // a ring's place in its branch
    // Grounded branches count here too, which can only widen the reach.
    double longest = 0;
    for (const Branch& branch : structure.branches)
        for (size_t k = 0; k < branch.rings.size(); ++k) {
            place[static_cast<size_t>(branch.rings[k])] = static_cast<int32_t>(k);
            if (k > 0)
                longest = std::max(longest, structure.rings[static_cast<size_t>(branch.rings[k])].along -
                                                structure.rings[static_cast<size_t>(branch.rings[k - 1])].along);
        }
    const LeafCards cards = FindLeafCards(leaf_points, leaf_polygons);
    for (size_t c = 0; c < cards.centres.size(); ++c) {
        // Negative means nothing found yet, so the first candidate is taken whatever its distance.
        double best = -1;
        WindPoint found;
        cards.ForEachPoint(static_cast<int32_t>(c), [&](int32_t point) {
            const Point3& p = leaf_points[static_cast<size_t>(point)];
            const double reach = Distance(centres[static_cast<size_t>(grid.Nearest(p))], p) + longest;
            for (int32_t candidate : grid.Within(p, reach)) {
                const int32_t r = ring_ids[static_cast<size_t>(candidate)];
                const Branch& branch = structure.branches[static_cast<size_t>(structure.rings[static_cast<size_t>(r)].branch)];
                const auto k = static_cast<size_t>(place[static_cast<size_t>(r)]);
                if (k + 1 >= branch.rings.size() && branch.rings.size() > 1) continue; // its piece is the one below
                // A branch of a single ring pairs it with itself: the axis is then zero, t stays 0
                // and the ring counts as a ball of its radius.
                const size_t to = std::min(k + 1, branch.rings.size() - 1);
                const Ring& a = structure.rings[static_cast<size_t>(branch.rings[k])];
                const Ring& b = structure.rings[static_cast<size_t>(branch.rings[to])];
                const Point3 axis{b.centre[0] - a.centre[0], b.centre[1] - a.centre[1], b.centre[2] - a.centre[2]};
                const double length2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
                double t = 0;
                if (length2 > 0)
                    t = std::clamp(
                        ((p[0] - a.centre[0]) * axis[0] + (p[1] - a.centre[1]) * axis[1] + (p[2] - a.centre[2]) * axis[2]) /
                            length2,
                        0.0, 1.0);
                const Point3 q{a.centre[0] + t * axis[0], a.centre[1] + t * axis[1], a.centre[2] + t * axis[2]};
                // Zero for a point inside the cone. As only a smaller distance replaces the best,
                // the first candidate met wins a tie.
                const double d = std::max(0.0, Distance(p, q) - (a.radius + t * (b.radius - a.radius)));
                if (best >= 0 && d >= best) continue;
                best = d;
                const WindPoint& wa = of_ring[static_cast<size_t>(branch.rings[k])];
                const WindPoint& wb = of_ring[static_cast<size_t>(branch.rings[to])];
                found = wa;
                // Level and phase are the same on both rings, so only the position is blended: 0.5
                // and 0.75 at t = 0.4 give 0.6.
                found.position = static_cast<float>(wa.position + t * (wb.position - wa.position));
            }
        });
        // One value for the whole piece, from its closest point, keeps the leaf from being torn
        // between branches.
        cards.ForEachPoint(static_cast<int32_t>(c), [&](int32_t point) { wind.leaves[static_cast<size_t>(point)] = found; });
    }
    return wind;
}

} // namespace host::engine
