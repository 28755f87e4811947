// World bark coordinates: v falls by one for each half circumference climbed, continuously
// through the level ends, from 1 at each branch's base.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/engine/BarkUv.h"
#include "tests/engine/EngineTrees.h"

namespace {

using namespace host::engine;

TEST(BarkUv, TakesOneUnitPerHalfCircumferenceClimbed)
{
    const auto tree = tolvo_test::GrowPlain({{"TREE_LEVELS", 3}});
    const BranchRings rings = FindBranchRings(tree.wood.points, tree.wood.polygons);
    const std::vector<double> v = WorldBarkV(tree.wood.points, tree.wood.polygons);
    std::vector<double> of_ring(rings.rings.size(), NAN);
    for (size_t i = 0; i < v.size(); ++i) {
        const int32_t r = rings.ring_of_point[i];
        if (r < 0) continue;
        if (std::isnan(of_ring[static_cast<size_t>(r)])) of_ring[static_cast<size_t>(r)] = v[i];
        EXPECT_EQ(v[i], of_ring[static_cast<size_t>(r)]) << "a ring has one v";
    }
    for (const Branch& branch : rings.branches) {
        EXPECT_EQ(of_ring[static_cast<size_t>(branch.rings.front())], 1.0);
        for (size_t k = 1; k < branch.rings.size(); ++k) {
            const Ring& lower = rings.rings[static_cast<size_t>(branch.rings[k - 1])];
            const Ring& upper = rings.rings[static_cast<size_t>(branch.rings[k])];
            const double climbed = upper.along - lower.along;
            const double expected = climbed / (std::numbers::pi * 0.5 * (lower.radius + upper.radius));
            EXPECT_NEAR(of_ring[static_cast<size_t>(branch.rings[k - 1])] - of_ring[static_cast<size_t>(branch.rings[k])],
                        expected, 1e-9);
        }
    }
    // The trunk of the default tree, 10 units thick and some 115 long in its first level (four
    // segments): its bark repeats some four times up that level rather than once.
    const Branch& trunk = rings.branches.front();
    EXPECT_LT(of_ring[static_cast<size_t>(trunk.rings[4])], -2.0);
}

} // namespace
