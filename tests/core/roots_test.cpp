// The root recursion: what it appends to the wood behind the tree, how the roots hang below
// their offset, and the rules for lengths, sides, depth and gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/Golden.h"
#include "Otolvo.h"
#include "source/object/Segment.h"
#include "source/object/Tolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"

#if TOLVO_EDITION != 120

namespace {

namespace P = Otolvo;
using tolvo_test::Grow;
using tolvo_test::Params;
using tolvo_test::PlainTree;
using tolvo_test::With;
using Grown = tolvo_test::GrownTree;
using tolvo_test::Centroid;
using tolvo_test::Distance;

// The order of the operands sets the sign: Cross(b, a) is the opposite of Cross(a, b), which
// matters where the winding of a quad is judged.
TvVector Cross(const TvVector& a, const TvVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const TvVector& a, const TvVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Compares just the first count points and does so exactly, so the two meshes may differ in what
// follows. The size checks leave this helper before an index can run past the end, but a fatal
// failure here does not stop the test that called it.
void ExpectSamePoints(const host::PolygonObject& a, const host::PolygonObject& b, size_t count)
{
    ASSERT_GE(a.points().size(), count);
    ASSERT_GE(b.points().size(), count);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(a.points()[i].x, b.points()[i].x) << i;
        EXPECT_EQ(a.points()[i].y, b.points()[i].y) << i;
        EXPECT_EQ(a.points()[i].z, b.points()[i].z) << i;
    }
}

// Three first roots of one segment below a tree of two levels: the case the numbers of the
// root system are easiest to follow in.
const Params kThreeRoots = {{P::TREE_LEVELS, 2},
                            {P::ROOT_ENABLE, true},
                            {P::ROOT_LEVELS, 2},
                            {P::ROOT_SEGMENTS, 1},
                            {P::ROOT_BRANCHES, 3},
                            {P::ROOT_CONTINUOUS, false},
                            {P::ROOT_MIN_RADIUS, TvReal(0)},
                            {P::ROOT_RADIUS, TvReal(45)},
                            {P::TREE_SIDES, 16},
                            {P::ROOT_OFFSET, TvReal(7)}};

// The tree without roots is the yardstick, and each case overlays its values on kThreeRoots. One
// level is the stem alone, so nothing is left to grow as a root, and a continuous root changes
// nothing about that.
TEST(Roots, DisabledOrStemOnlyLeaveTheWoodToTheTree)
{
    Grown tree = Grow(With(kThreeRoots, {{P::ROOT_ENABLE, false}}));
    ASSERT_NE(tree.wood, nullptr);
    const Params cases[] = {{{P::ROOT_ENABLE, false}, {P::ROOT_LEVELS, 3}},
                            {{P::ROOT_LEVELS, 1}},
                            {{P::ROOT_LEVELS, 1}, {P::ROOT_CONTINUOUS, true}},
                            {{P::ROOT_LEVELS, 0}}};
    for (const Params& roots : cases) {
        Grown g = Grow(With(kThreeRoots, roots));
        ASSERT_NE(g.wood, nullptr);
        EXPECT_EQ(g.wood->points().size(), tree.wood->points().size());
        EXPECT_EQ(g.wood->polygons().size(), tree.wood->polygons().size());
        ExpectSamePoints(*g.wood, *tree.wood, tree.wood->points().size());
    }
}

TEST(Roots, ThreeFirstRootsAddTheirConesBehindTheTree)
{
    Grown tree = Grow(With(kThreeRoots, {{P::ROOT_ENABLE, false}}));
    Grown g = Grow(kThreeRoots);
    ASSERT_NE(g.wood, nullptr);
    const size_t W = tree.wood->points().size();
    const size_t Q = tree.wood->polygons().size();
    // Each root is one segment: 2 rings of 16 points and 16 quads, so three roots add 3 x 32 = 96
    // points and 3 x 16 = 48 quads. These are fatal checks because the loops below index up to W +
    // 95 and Q + 47.
    ASSERT_EQ(g.wood->points().size(), W + 96);
    ASSERT_EQ(g.wood->polygons().size(), Q + 48);
    ExpectSamePoints(*g.wood, *tree.wood, W);
    // The wood's selection has to take in the quads of the roots as well as those of the tree.
    EXPECT_EQ(tolvo_test::SelectionOf(*g.wood)->select().Count(), static_cast<int64_t>(Q + 48));

    // TolvoRoots is shared state outside g, so the taper is read after the build that has the
    // roots, with no other Grow in between.
    const float T1 = TolvoRoots.taper[1];
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // Root r owns the 32 points from here on: root 2, for example, has W + 64 to W + 95.
        const size_t first = W + 32 * r;
        // The bottom ring sits around the offset, the closing ring is the tip below it.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(Distance(g.wood->points()[first + i], {0, 7, 0}), T1, 1e-3);
        const TvVector tip = g.wood->points()[first + 16];
        // With the offset at 7 the tip has to lie below -3, so a root that grew upward or hardly
        // at all fails here.
        EXPECT_LT(tip.y, 7 - 10);
        for (int i = 16; i < 32; ++i) EXPECT_EQ(g.wood->points()[first + i].y, tip.y);
        for (int l = 0; l < 16; ++l) {
            // The quads of a root follow in the same order as its points, and their corners stay
            // within its own 32 points: no root shares a point with the tree or with another root.
            const TvPolygon& p = g.wood->polygons()[Q + 16 * r + l];
            for (int32_t k : {p.a, p.b, p.c, p.d}) {
                EXPECT_GE(k, static_cast<int32_t>(first));
                EXPECT_LT(k, static_cast<int32_t>(first + 32));
            }
        }
    }
}

// Compares the winding of the first trunk quad with that of the first root quad. W and Q are
// counted back from the end, which relies on the roots adding 96 points and 48 quads, as the test
// before this one checks.
TEST(Roots, QuadsFaceOutwardLikeTheTrees)
{
    Grown g = Grow(kThreeRoots);
    ASSERT_NE(g.wood, nullptr);
    const size_t W = g.wood->points().size() - 96;
    const size_t Q = g.wood->polygons().size() - 48;
    // The normal from the edges a-b and a-d, measured against the direction from a point on the
    // axis to corner a. Only the sign counts; the size depends on the lengths of the edges.
    auto facing = [&](const TvPolygon& p, const TvVector& axis) {
        const auto& pts = g.wood->points();
        const TvVector n = Cross(pts[p.b] - pts[p.a], pts[p.d] - pts[p.a]);
        return Dot(n, pts[p.a] - axis);
    };
    const double trunk = facing(g.wood->polygons()[0], {0, 0, 0});
    const double root = facing(g.wood->polygons()[Q], Centroid(*g.wood, W, 16));
    // A zero would mean a degenerate quad or one seen edge-on, which has no side to compare with.
    ASSERT_NE(trunk, 0.0);
    // The product is positive when both quads face the same way, so the test need not say which
    // sign means outward.
    EXPECT_GT(trunk * root, 0.0);
}

TEST(Roots, DepthLimitLeavesATapRootOrNothing)
{
    const Params tap = {{P::ROOT_ENABLE, true}, {P::ROOT_CONTINUOUS, true}, {P::ROOT_LEVELS, 4},         {P::ROOT_SEGMENTS, 2},
                        {P::ROOT_BRANCHES, 3},  {P::TREE_SIDES, 6},         {P::ROOT_OFFSET, TvReal(-3)}};
    Grown tree = Grow(With(tap, {{P::ROOT_ENABLE, false}}));
    // Depth 0 rules out even the tap root, although roots are enabled and four levels are asked
    // for.
    Grown none = Grow(With(tap, {{P::ROOT_MAX_DEPTH, 0}}));
    ASSERT_NE(none.wood, nullptr);
    EXPECT_EQ(none.wood->points().size(), tree.wood->points().size());

    Grown one = Grow(With(tap, {{P::ROOT_MAX_DEPTH, 1}}));
    ASSERT_NE(one.wood, nullptr);
    const size_t W = tree.wood->points().size();
    // Indices 2 ... 7 below the stem: their six bottom rings and the closing tip.
    ASSERT_EQ(one.wood->points().size(), W + 7 * 6);
    // Six segments of 6 sides give 36 quads. Any branch would add to this, so ROOT_BRANCHES 3 has
    // no effect at depth 1.
    EXPECT_EQ(one.wood->polygons().size(), tree.wood->polygons().size() + 6 * 6);
    // Starts a little above the offset of -3, so that the first ring, which lies at the offset
    // itself, passes the strict comparison below.
    double last_y = -3 + 1e-3;
    for (int k = 0; k < 7; ++k) {
        const TvVector c = Centroid(*one.wood, W + 6 * k, 6);
        EXPECT_NEAR(c.x, 0, 1e-3) << k;
        EXPECT_NEAR(c.z, 0, 1e-3) << k;
        EXPECT_LT(c.y, last_y) << k;
        last_y = c.y;
    }
    EXPECT_NEAR(Centroid(*one.wood, W, 6).y, -3, 1e-3);
}

TEST(Roots, TapRootKeepsTheStemLengthUntilAfterTheThirdLevel)
{
    // Two segments a level: the tap root's segments below the stem are L/2 long through the
    // ends of levels 2 and 3, and f L / 2 in level 4.
    const float L = 40;
    const float f = 0.5f;
    const Params tap = {{P::ROOT_ENABLE, true},
                        {P::ROOT_CONTINUOUS, true},
                        {P::ROOT_LEVELS, 4},
                        {P::ROOT_SEGMENTS, 2},
                        {P::ROOT_BRANCHES, 1},
                        {P::ROOT_MAX_DEPTH, 2},
                        {P::ROOT_LENGTH, TvReal(L)},
                        {P::ROOT_LENGTH_FACTOR, TvReal(f)},
                        {P::ROOT_RADIUS_FACTOR, TvReal(0.8)},
                        {P::ROOT_RADIUS, TvReal(10)},
                        {P::TREE_SIDES, 4},
                        {P::ROOT_BRANCH_ANGLE, TvReal(0.6)}};
    Grown tree = Grow(With(tap, {{P::ROOT_ENABLE, false}}));
    Grown g = Grow(tap);
    ASSERT_NE(g.wood, nullptr);
    const size_t W = tree.wood->points().size();
    // With L = 40 and f = 0.5 these are 0, -20, -40, -60, -80, -90 and -100: four segments of 20
    // through levels 2 and 3, then two of 10.
    const double expected_y[7] = {0, -L / 2, -L, -3 * L / 2, -2 * L, -2 * L - f * L / 2, -2 * L - f * L};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(Centroid(*g.wood, W + 4 * k, 4).y, expected_y[k], 1e-3) << k;

    // Behind the tap root come the child of the end of level 3 (indices 6, 7), then the child of
    // the end of level 2 (indices 4 ... 7). The latter already takes both factors: its length
    // is L x 0.8 x f, and f times that in level 4.
    const float* T = TolvoRoots.taper;
    // A child takes its number of sides from the taper at the index it starts from, 5 for the end
    // of level 3 and 3 for the end of level 2. The offsets below therefore cannot assume the 4
    // sides of the tap root.
    const size_t m5 = static_cast<size_t>(child_sides(T[5], 1.0f, 4, 10));
    const size_t m3 = static_cast<size_t>(child_sides(T[3], 1.0f, 4, 10));
    // Skips the 7 rings of the tap root and the 3 rings of the child with indices 6 and 7. The
    // child wanted here has four segments, hence 5 rings, and its last ring starts at 4 * m3.
    const size_t child3 = W + 7 * 4 + 3 * m5;
    ASSERT_GE(g.wood->points().size(), child3 + 5 * m3);
    const TvVector start = Centroid(*g.wood, child3, m3);
    EXPECT_NEAR(start.y, -L, 1e-3);
    const TvVector tip = g.wood->points()[child3 + 4 * m3];
    const double l = L * 0.8f * f;
    // Here l is 40 x 0.8 x 0.5 = 16, covered in level 3, and level 4 adds 8, so the tip is 24
    // away. The straight distance equals the grown length only because this child does not bend.
    EXPECT_NEAR(Distance(tip, start), l + f * l, 1e-3);
}

// Length, twist, jitter and bend are all varied, so an offset that leaked into any of them would
// show in x, z or the shape.
TEST(Roots, OffsetMovesEveryRootPointAlongYOnly)
{
    const Params roots = {{P::ROOT_ENABLE, true},
                          {P::ROOT_RND_LENGTH, TvReal(0.3)},
                          {P::ROOT_RND_TWIST, TvReal(0.5)},
                          {P::ROOT_JITTER, TvReal(0.3)},
                          {P::ROOT_BEND_X, TvReal(0.4)}};
    Grown base = Grow(roots, nullptr, true);
    Grown moved = Grow(With(roots, {{P::ROOT_OFFSET, TvReal(12.5)}}), nullptr, true);
    ASSERT_NE(base.wood, nullptr);
    ASSERT_NE(moved.wood, nullptr);
    ASSERT_EQ(base.wood->points().size(), moved.wood->points().size());
    ASSERT_EQ(base.wood->polygons().size(), moved.wood->polygons().size());
    // The count belongs to the latest build, the moved one. It serves for both because their sizes
    // were just found equal.
    const size_t W = base.wood->points().size() - static_cast<size_t>(TolvoRoots.n_points);
    ExpectSamePoints(*base.wood, *moved.wood, W);
    for (size_t i = W; i < base.wood->points().size(); ++i) {
        const TvVector& a = base.wood->points()[i];
        const TvVector& b = moved.wood->points()[i];
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.z, b.z) << i;
        // The tolerance grows with the height, as rounding does: at y = -200 it is 0.02, and
        // within one unit of zero it stays at 1e-4.
        EXPECT_NEAR(b.y - a.y, 12.5, 1e-4 * std::max(1.0, std::fabs(a.y))) << i;
    }
    for (size_t q = 0; q < base.wood->polygons().size(); ++q) {
        EXPECT_EQ(base.wood->polygons()[q].a, moved.wood->polygons()[q].a);
        EXPECT_EQ(base.wood->polygons()[q].c, moved.wood->polygons()[q].c);
    }
}

TEST(Roots, PositiveGravityPullsTiltedRootsDownButNotTheTapRoot)
{
    const Params spread = With(
        kThreeRoots, {{P::ROOT_LEVELS, 3}, {P::ROOT_SEGMENTS, 3}, {P::ROOT_BRANCHES, 1}, {P::ROOT_SPREAD_ANGLE, TvReal(1.2)}});
    Grown light = Grow(spread);
    Grown heavy = Grow(With(spread, {{P::ROOT_GRAVITY, TvReal(0.3)}}));
    ASSERT_NE(light.wood, nullptr);
    ASSERT_EQ(light.wood->points().size(), heavy.wood->points().size());
    // The last root point is the tip of the second root, which hangs from the first.
    const TvVector a = light.wood->points()[light.wood->points().size() - 1];
    const TvVector b = heavy.wood->points()[heavy.wood->points().size() - 1];
    // The margin of one unit keeps a mere rounding difference from passing as a pull.
    EXPECT_LT(b.y, a.y - 1);

    // Depth 1 with a continuous root leaves the tap root alone. It already hangs straight down, so
    // even a gravity of 0.9 must leave each point exactly as it was.
    const Params tap = With(kThreeRoots, {{P::ROOT_CONTINUOUS, true}, {P::ROOT_MAX_DEPTH, 1}, {P::ROOT_LEVELS, 4}});
    Grown straight = Grow(tap);
    Grown pulled = Grow(With(tap, {{P::ROOT_GRAVITY, TvReal(0.9)}}));
    ASSERT_NE(straight.wood, nullptr);
    ASSERT_EQ(straight.wood->points().size(), pulled.wood->points().size());
    ExpectSamePoints(*straight.wood, *pulled.wood, straight.wood->points().size());
}

TEST(Roots, ZeroRootRadiusGivesEveryChildThreeSides)
{
    Grown tree = Grow(With(kThreeRoots, {{P::ROOT_ENABLE, false}}));
    Grown g = Grow(With(kThreeRoots, {{P::ROOT_RADIUS, TvReal(0)}}));
    ASSERT_NE(g.wood, nullptr);
    // Each root falls back to 3 sides although TREE_SIDES is 16: 3 roots x 2 rings x 3 points = 18
    // points, and 3 x 3 = 9 quads.
    EXPECT_EQ(g.wood->points().size(), tree.wood->points().size() + 3 * 2 * 3);
    EXPECT_EQ(g.wood->polygons().size(), tree.wood->polygons().size() + 3 * 3);
}

TEST(Roots, FullDropoutKeepsOnlyRootsOfTheHighestTableValues)
{
    // 100 first roots at index 0: root j reads Z[j], so only 73 and 91 stay.
    Grown tree = Grow(With(kThreeRoots, {{P::ROOT_ENABLE, false}}));
    Grown g = Grow(With(kThreeRoots, {{P::ROOT_BRANCHES, 100}, {P::ROOT_RND_DROP, TvReal(1)}}));
    ASSERT_NE(g.wood, nullptr);
    // The two roots that stay are whole ones, with 2 rings of 16 points each; dropout removes a
    // root entirely rather than thinning it.
    EXPECT_EQ(g.wood->points().size(), tree.wood->points().size() + 2 * 32);
}

} // namespace

#endif
