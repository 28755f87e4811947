// Levels of detail: the wood simplified to about the share asked, the crown thinned to about
// the share of its cards with its area kept, and both within the tree's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/EngineTrees.h"
#include "host/engine/LeafCards.h"
#include "host/engine/LeafThinning.h"
#include "host/engine/WoodSimplify.h"
#include "host/engine/ZeroArea.h"

namespace {

using namespace host::engine;

struct Box {
    Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void Add(const Point3& p)
    {
        for (size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    // The diagonal, to which the tests scale their tolerances.
    double Size() const { return Distance(lo, hi); }
};

// The default tree's wood as glTF holds it: every point a vertex, the triangles with an area.
struct Triangles {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
};

// Each quad splits along a to c, and a bit of the mask tells whether a half has area: both halves
// give six indices, one collapsed half leaves three. Points are all kept, used or not, so vertex
// numbers stay those of the mesh.
Triangles TrianglesOf(const tolvo_test::PlainMesh& mesh)
{
    Triangles t;
    for (const Point3& p : mesh.points)
        for (double c : p) t.positions.push_back(static_cast<float>(c));
    for (const TvPolygon& p : mesh.polygons) {
        const uint8_t m = TrianglesWithArea(mesh.points, p);
        if (m & kFirstTriangle) t.indices.insert(t.indices.end(), {uint32_t(p.a), uint32_t(p.b), uint32_t(p.c)});
        if (m & kSecondTriangle) t.indices.insert(t.indices.end(), {uint32_t(p.a), uint32_t(p.c), uint32_t(p.d)});
    }
    return t;
}

// Goes by the indices because simplified triangles still refer to the full position list; a box of
// the positions themselves would never change.
Box BoxOf(const std::vector<float>& positions, const std::vector<uint32_t>& indices)
{
    Box box;
    for (uint32_t v : indices) box.Add({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]});
    return box;
}

TEST(WoodSimplify, FallsToAboutEachShareAndKeepsTheBox)
{
    if (!BuiltWithSimplifier()) GTEST_SKIP() << "this build has no meshoptimizer";
    ASSERT_TRUE(CanSimplify()) << "the meshoptimizer library cannot be loaded";
    const auto tree = tolvo_test::GrowPlain({{"TREE_LEVELS", 5}});
    const Triangles wood = TrianglesOf(tree.wood);
    const size_t full = wood.indices.size() / 3;
    const Box box = BoxOf(wood.positions, wood.indices);
    size_t previous = full;
    for (double share : {0.5, 0.25, 0.12, 0.06}) {
        // Each share is taken from the full wood, not from the level before, so errors do not pile
        // up from one level to the next.
        const auto simplified = SimplifyTriangles(wood.positions, wood.indices, share);
        const size_t triangles = simplified.size() / 3;
        EXPECT_LT(triangles, previous) << share;
        // The share is a target that the simplifier may miss upwards: of 10000 triangles at a
        // quarter, up to 4016 pass. The fixed 16 gives a small mesh some room.
        EXPECT_LE(static_cast<double>(triangles), full * share * 1.6 + 16) << share;
        previous = triangles;
        const Box coarse = BoxOf(wood.positions, simplified);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(coarse.lo[k], box.lo[k], 0.03 * box.Size()) << share;
            EXPECT_NEAR(coarse.hi[k], box.hi[k], 0.03 * box.Size()) << share;
        }
        for (size_t t = 0; t < simplified.size(); t += 3) {
            auto at = [&](uint32_t v) {
                return Point3{wood.positions[3 * v], wood.positions[3 * v + 1], wood.positions[3 * v + 2]};
            };
            // Merging vertices can flatten a triangle, so the result is tested again although the
            // input had none without area.
            ASSERT_TRUE(TriangleHasArea(at(simplified[t]), at(simplified[t + 1]), at(simplified[t + 2])));
        }
    }
}

TEST(WoodSimplify, KeepsTheOpenEndsOfTheTubes)
{
    if (!BuiltWithSimplifier()) GTEST_SKIP() << "this build has no meshoptimizer";
    ASSERT_TRUE(CanSimplify()) << "the meshoptimizer library cannot be loaded";
    const auto tree = tolvo_test::GrowPlain();
    const Triangles wood = TrianglesOf(tree.wood);
    // The returned indices keep the original vertex numbers, so a base point can be looked for by
    // its number.
    const auto simplified = SimplifyTriangles(wood.positions, wood.indices, 0.25);
    // The trunk's base ring, points 0 to TREE_SIDES - 1, is an open end: every point stays.
    for (uint32_t v = 0; v < 16; ++v)
        EXPECT_NE(std::find(simplified.begin(), simplified.end(), v), simplified.end()) << "base point " << v;
}

TEST(LeafThinning, KeepsAboutTheShareOfCardsAndTheirArea)
{
    const auto tree = tolvo_test::GrowPlain({{"TREE_LEVELS", 5}, {"LEAF_SEGMENTS", 3}, {"LEAF_COUNT", 5}});
    const LeafCards cards = FindLeafCards(tree.leaves.points, tree.leaves.polygons);
    // Enough cards that rounding to whole ones hardly shifts the share: a sixteenth of 500 is
    // still about 31.
    ASSERT_GT(cards.centres.size(), 500u);
    double all_area = 0;
    for (double a : cards.areas) all_area += a;
    Box full;
    for (const Point3& p : tree.leaves.points) full.Add(p);

    // Starts as every polygon number in ascending order. std::includes needs both of its ranges
    // sorted, so the thinned list has to come back ascending as well.
    std::vector<int32_t> previous = [&] {
        std::vector<int32_t> all(tree.leaves.polygons.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
        return all;
    }();
    for (double share : {0.5, 0.25, 0.125, 0.0625}) {
        const ThinnedLeaves thin = ThinLeaves(tree.leaves.points, tree.leaves.polygons, share);
        // At a share of 0.25 the tolerance is 0.0725, so 0.1775 to 0.3225 passes.
        EXPECT_NEAR(static_cast<double>(thin.kept_cards) / static_cast<double>(thin.cards), share, 0.25 * share + 0.01);
        // Nested: a card left out at one level stays out at every coarser one.
        EXPECT_TRUE(std::includes(previous.begin(), previous.end(), thin.polygons.begin(), thin.polygons.end())) << share;
        previous = thin.polygons;
        double area = 0;
        Box box;
        for (int32_t i : thin.polygons) {
            const TvPolygon& p = tree.leaves.polygons[static_cast<size_t>(i)];
            // The polygon comes from the full list but its corners from the thinned points: the
            // cards that stay are enlarged there, and the tree's own points would give the old,
            // smaller area.
            area += PolygonArea(thin.points, p);
            for (int32_t k : {p.a, p.b, p.c, p.d}) box.Add(thin.points[static_cast<size_t>(k)]);
        }
        // Cards kept at a quarter have to grow to about four times their area on average, so the
        // crown looks as dense as before.
        EXPECT_NEAR(area, all_area, 1e-6 * all_area) << share;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.lo[k], full.lo[k], 0.05 * full.Size()) << share;
            EXPECT_NEAR(box.hi[k], full.hi[k], 0.05 * full.Size()) << share;
        }
    }
}

// The two ends of the range. A hundredth of a single card would round to none, yet one has to
// stay, or a small tree would lose its leaves.
TEST(LeafThinning, LeavesOneCardOfAFewAndAllAtFullShare)
{
    const auto tree = tolvo_test::GrowPlain({{"TREE_LEVELS", 1}});
    ASSERT_EQ(tree.leaves.polygons.size(), 1u);
    EXPECT_EQ(ThinLeaves(tree.leaves.points, tree.leaves.polygons, 0.01).polygons.size(), 1u);
    const ThinnedLeaves all = ThinLeaves(tree.leaves.points, tree.leaves.polygons, 1.0);
    // Compared exactly: at full share no card may be enlarged, not even by a rounding error.
    EXPECT_EQ(all.points, tree.leaves.points);
}

} // namespace
