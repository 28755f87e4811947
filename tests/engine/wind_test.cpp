// Wind data read from the wood's rings: 0 at the trunk's base, rising along every branch to 1
// at its tip, the level of each branch its generation, the roots still, and every leaf taking
// the values of the branch it grows on.
#include <gtest/gtest.h>

#include <map>

#include "host/engine/BranchRings.h"
#include "tests/engine/EngineTrees.h"
#include "host/engine/WindData.h"

namespace {

using namespace host::engine;

struct WindCase {
    const char* name;
    nlohmann::json params;
    int levels; // branch levels the tree has: 0 to levels - 1
    bool roots;
};

class Wind : public ::testing::TestWithParam<WindCase> {};

TEST_P(Wind, RisesAlongEveryBranchFromTheTrunksBase)
{
    const WindCase& c = GetParam();
    if (c.roots && !tolvo_test::EditionHasRoots()) GTEST_SKIP() << "this edition has no roots";
    const auto tree = tolvo_test::GrowPlain(c.params);
    ASSERT_FALSE(tree.wood.polygons.empty());
    const BranchRings rings = FindBranchRings(tree.wood.points, tree.wood.polygons);
    const TreeWind wind = DeriveWind(tree.wood.points, tree.wood.polygons, tree.leaves.points, tree.leaves.polygons);

    // The trunk's first ring: the first points, at the origin.
    const Branch& trunk = rings.branches.front();
    EXPECT_EQ(trunk.level, 0);
    EXPECT_FALSE(trunk.grounded);
    for (size_t i = 0; i < tree.wood.points.size(); ++i)
        if (rings.ring_of_point[i] == trunk.rings.front()) {
            EXPECT_EQ(wind.wood[i].level, 0.0f);
            EXPECT_EQ(wind.wood[i].position, 0.0f);
        }

    std::map<int, int> branches_per_level;
    size_t grounded = 0;
    for (size_t b = 0; b < rings.branches.size(); ++b) {
        const Branch& branch = rings.branches[b];
        if (branch.grounded) {
            ++grounded;
            continue;
        }
        ++branches_per_level[branch.level];
        if (b != 0) {
            ASSERT_GE(branch.parent, 0) << "branch " << b;
            EXPECT_EQ(branch.level, rings.branches[static_cast<size_t>(branch.parent)].level + 1);
        }
        double last = -1;
        for (int32_t r : branch.rings) {
            EXPECT_GT(rings.rings[static_cast<size_t>(r)].along, last) << "branch " << b;
            last = rings.rings[static_cast<size_t>(r)].along;
        }
    }
    EXPECT_EQ(static_cast<int>(branches_per_level.size()), c.levels);
    EXPECT_EQ(grounded > 0, c.roots);

    // Per point: the values of its ring, position 0 to 1 and rising with the ring.
    for (size_t i = 0; i < tree.wood.points.size(); ++i) {
        const int32_t r = rings.ring_of_point[i];
        if (r < 0) continue;
        const Ring& ring = rings.rings[static_cast<size_t>(r)];
        const Branch& branch = rings.branches[static_cast<size_t>(ring.branch)];
        const WindPoint& w = wind.wood[i];
        if (branch.grounded) {
            EXPECT_EQ(w.level, 0.0f);
            EXPECT_EQ(w.position, 0.0f);
            EXPECT_EQ(w.phase, 0.0f);
            continue;
        }
        EXPECT_EQ(w.level, static_cast<float>(branch.level));
        EXPECT_NEAR(w.position, ring.along / branch.length, 1e-6);
        EXPECT_EQ(w.phase, BranchPhase(ring.branch));
        if (r == branch.rings.back()) {
            EXPECT_FLOAT_EQ(w.position, 1.0f);
        }
    }

    // Every leaf is on a branch of the tree: its level is one the tree has, and tip leaves (the
    // only leaves of these trees' ends) sit at the tip.
    for (const WindPoint& w : wind.leaves) {
        EXPECT_LT(w.level, static_cast<float>(c.levels));
        EXPECT_GE(w.position, 0.0f);
        EXPECT_LE(w.position, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Wind,
    ::testing::Values(WindCase{"defaults", {{"TREE_LEVELS", 4}}, 4, false},
                      WindCase{"not continuous", {{"TREE_CONTINUOUS", false}, {"TREE_LEVELS", 3}}, 3, false},
                      WindCase{"bent and jittered",
                               {{"TREE_LEVELS", 4}, {"TREE_JITTER", 0.4}, {"TREE_BEND_X", 0.5}, {"TREE_GRAVITY", 0.5}},
                               4,
                               false},
                      WindCase{"depth 2", {{"TREE_MAX_DEPTH", 2}, {"TREE_LEVELS", 5}}, 2, false},
                      WindCase{"roots", {{"TREE_LEVELS", 4}, {"ROOT_ENABLE", true}}, 4, true},
                      WindCase{"roots lifted", {{"TREE_LEVELS", 4}, {"ROOT_ENABLE", true}, {"ROOT_OFFSET", 120.0}}, 4, true}),
    [](const auto& test) {
        std::string name = test.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A tip leaf sits on the tip: a small one (its base corners 2.5 units beside the tip, less
// than a twig's last segment is long) sways with the tip of its branch.
TEST(Wind, TipLeavesSwayWithTheTipOfTheirBranch)
{
    const auto tree = tolvo_test::GrowPlain({{"TREE_LEVELS", 4}, {"LEAF_SEGMENTS", 0}, {"LEAF_COUNT", 1}, {"LEAF_SIZE", 0.25}});
    const TreeWind wind = DeriveWind(tree.wood.points, tree.wood.polygons, tree.leaves.points, tree.leaves.polygons);
    ASSERT_FALSE(wind.leaves.empty());
    size_t at_tip = 0;
    for (const WindPoint& w : wind.leaves) at_tip += w.position > 0.9f ? 1 : 0;
    EXPECT_GT(static_cast<double>(at_tip), 0.95 * static_cast<double>(wind.leaves.size()));
}

TEST(Wind, PhasesDifferBetweenBranches)
{
    std::vector<float> phases;
    for (int32_t i = 0; i < 64; ++i) phases.push_back(BranchPhase(i));
    for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_GE(phases[i], 0.0f);
        EXPECT_LT(phases[i], 1.0f);
        for (size_t k = i + 1; k < phases.size(); ++k) EXPECT_GT(std::abs(phases[i] - phases[k]), 1e-3) << i << " " << k;
    }
}

} // namespace
