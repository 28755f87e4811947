// The branch recursion: rings, quads and texture coordinates of the wood, the branching
// rules, and the shape of trunk and children.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/Golden.h"
#include "Otolvo.h"
#include "source/object/Segment.h"
#include "source/object/Tolvo.h"
#include "tests/support/Trees.h"
#include "source/object/Trig.h"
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

void ExpectNear(const TvVector& got, const TvVector& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

struct UV {
    double uL, uR, vb, vt;
};

// The corners of a wood quad's texture record: a and b at uL, c and d at uR; a and d at the
// bottom v, b and c at the top v.
void ExpectUV(const TvUVWQuad& q, const UV& e)
{
    EXPECT_NEAR(q.a.x, e.uL, 1e-6);
    EXPECT_NEAR(q.b.x, e.uL, 1e-6);
    EXPECT_NEAR(q.c.x, e.uR, 1e-6);
    EXPECT_NEAR(q.d.x, e.uR, 1e-6);
    EXPECT_NEAR(q.a.y, e.vb, 1e-6);
    EXPECT_NEAR(q.d.y, e.vb, 1e-6);
    EXPECT_NEAR(q.b.y, e.vt, 1e-6);
    EXPECT_NEAR(q.c.y, e.vt, 1e-6);
    for (const TvVector* c : {&q.a, &q.b, &q.c, &q.d}) EXPECT_EQ(c->z, 0.0);
}

const Params kOneLevelFourSides = {
    {P::TREE_LEVELS, 1}, {P::TREE_SEGMENTS, 1}, {P::TREE_SIDES, 4}, {P::TREE_LENGTH, TvReal(100)}, {P::TREE_RADIUS, TvReal(10)}};

TEST(Wood, OneLevelOfFourSidesIsARingAndACone)
{
    Grown g = Grow(kOneLevelFourSides);
    ASSERT_NE(g.wood, nullptr);
    ASSERT_EQ(g.wood->points().size(), 8u);
    for (int i = 4; i < 8; ++i) ExpectNear(g.wood->points()[i], {0, 100, 0}, 1e-5);
    const TvPolygon expected[4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    ASSERT_EQ(g.wood->polygons().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const TvPolygon& p = g.wood->polygons()[i];
        EXPECT_EQ(p.a, expected[i].a);
        EXPECT_EQ(p.b, expected[i].b);
        EXPECT_EQ(p.c, expected[i].c);
        EXPECT_EQ(p.d, expected[i].d);
    }
    const UV uv[4] = {{1, 0.5, 1, 0}, {0.5, 0, 1, 0}, {1, 1.5, 1, 0}, {1.5, 2, 1, 0}};
    const host::UVWTag* tag = tolvo_test::UVWOf(*g.wood);
    ASSERT_NE(tag, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectUV(tag->quads()[i], uv[i]);
    }
    // The only leaf sits on the tip.
    ASSERT_NE(g.leaves, nullptr);
    EXPECT_EQ(g.leaves->polygons().size(), 1u);
}

TEST(Wood, OddSidesJumpInTextureAtTheMiddleOfTheRing)
{
    Grown g = Grow(With(kOneLevelFourSides, {{P::TREE_SIDES, 5}}));
    ASSERT_NE(g.wood, nullptr);
    const host::UVWTag* tag = tolvo_test::UVWOf(*g.wood);
    ASSERT_EQ(tag->quads().size(), 5u);
    const UV uv[5] = {{1, 0.6, 1, 0}, {0.6, 0.2, 1, 0}, {0.8, 1.2, 1, 0}, {1.2, 1.6, 1, 0}, {1.6, 2.0, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ExpectUV(tag->quads()[i], uv[i]);
    }
}

TEST(Wood, EveryLevelCarriesTheTextureOnceFromBottomToTop)
{
    // Two levels of four segments, trunk only: rings k = 0 ... 8, quads of segment s at 4 s.
    Grown g = Grow({{P::TREE_LEVELS, 2}, {P::TREE_SEGMENTS, 4}, {P::TREE_SIDES, 4}, {P::TREE_BRANCHES, 0}});
    ASSERT_NE(g.wood, nullptr);
    ASSERT_EQ(g.wood->polygons().size(), 8u * 4u);
    const host::UVWTag* tag = tolvo_test::UVWOf(*g.wood);
    for (int s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        const double vb = 1 - 0.25 * (s % 4);
        ExpectUV(tag->quads()[4 * s], {1, 0.5, vb, vb - 0.25});
        ExpectUV(tag->quads()[4 * s + 3], {1.5, 2, vb, vb - 0.25});
        // Each quad joins its segment's ring to the next.
        const TvPolygon& p = g.wood->polygons()[4 * s];
        EXPECT_EQ(p.a, 4 * s);
        EXPECT_EQ(p.b, 4 * s + 4);
    }
}

TEST(Wood, TrunkWithoutBendRisesAlongTheAxisAndEndsInItsTip)
{
    // The taper example of three halving levels: rings of radius 7, 3, 1 and the tip.
    Grown g = Grow({{P::TREE_LEVELS, 3},
                    {P::TREE_SEGMENTS, 1},
                    {P::TREE_LENGTH, TvReal(70)},
                    {P::TREE_LENGTH_FACTOR, TvReal(0.5)},
                    {P::TREE_RADIUS, TvReal(7)},
                    {P::TREE_SIDES, 8},
                    {P::TREE_BRANCHES, 0},
                    {P::TREE_GRAVITY, TvReal(0.7)}});
    ASSERT_NE(g.wood, nullptr);
    ASSERT_EQ(g.wood->points().size(), 4u * 8u);
    const double heights[4] = {0, 70, 105, 122.5};
    const double radii[4] = {7, 3, 1, 0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(Centroid(*g.wood, 8 * k, 8), {0, heights[k], 0}, 1e-4);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(Distance(g.wood->points()[8 * k + i], {0, heights[k], 0}), radii[k], 1e-4);
    }
}

TEST(Wood, VerticalGrowthDoesNotDroop)
{
    const Params trunk = {{P::TREE_BRANCHES, 0}, {P::TREE_SEGMENTS, 3}};
    Grown straight = Grow(trunk);
    Grown heavy = Grow(With(trunk, {{P::TREE_GRAVITY, TvReal(0.9)}}));
    ASSERT_NE(straight.wood, nullptr);
    ASSERT_NE(heavy.wood, nullptr);
    ASSERT_EQ(straight.wood->points().size(), heavy.wood->points().size());
    for (size_t i = 0; i < straight.wood->points().size(); ++i) {
        EXPECT_EQ(straight.wood->points()[i].x, heavy.wood->points()[i].x) << i;
        EXPECT_EQ(straight.wood->points()[i].y, heavy.wood->points()[i].y) << i;
        EXPECT_EQ(straight.wood->points()[i].z, heavy.wood->points()[i].z) << i;
    }
}

TEST(Wood, BendTurnsTheTrunkByItsTotalOverAllSegments)
{
    const float bend = 0.6f;
    const int n = 8;
    Grown g = Grow(
        {{P::TREE_LEVELS, 3}, {P::TREE_SEGMENTS, 4}, {P::TREE_SIDES, n}, {P::TREE_BRANCHES, 0}, {P::TREE_BEND_X, TvReal(bend)}});
    ASSERT_NE(g.wood, nullptr);
    const size_t rings = g.wood->points().size() / n;
    ASSERT_EQ(rings, 13u);
    const TvVector last_base = Centroid(*g.wood, (rings - 2) * n, n);
    const TvVector tip = g.wood->points()[(rings - 1) * n];
    const TvVector d = (tip - last_base) * (1.0 / Distance(tip, last_base));
    // Turned about the world X axis: (0, 1, 0) becomes (0, cos, -sin).
    ExpectNear(d, {0, std::cos(bend), -std::sin(bend)}, 1e-4);
}

TEST(Wood, JitterMovesRingsInsideALevelButNotAtItsEnd)
{
    const float R = 10;
    const float J = 0.5f;
    const int n = 8;
    Grown g = Grow({{P::TREE_LEVELS, 2},
                    {P::TREE_SEGMENTS, 2},
                    {P::TREE_LENGTH, TvReal(100)},
                    {P::TREE_LENGTH_FACTOR, TvReal(1)},
                    {P::TREE_RADIUS, TvReal(R)},
                    {P::TREE_SIDES, n},
                    {P::TREE_BRANCHES, 0},
                    {P::TREE_JITTER, TvReal(J)}});
    ASSERT_NE(g.wood, nullptr);
    ASSERT_EQ(g.wood->points().size(), 5u * n);
    // Ring k is the top of segment k - 1; segments 0 and 2 do not end a level.
    ExpectNear(Centroid(*g.wood, 1 * n, n), {R * Zufallszahl[0] * J, 50, R * Zufallszahl[1] * J}, 1e-4);
    ExpectNear(Centroid(*g.wood, 2 * n, n), {0, 100, 0}, 1e-4);
    ExpectNear(Centroid(*g.wood, 3 * n, n), {R * Zufallszahl[2] * J, 150, R * Zufallszahl[3] * J}, 1e-4);
    ExpectNear(Centroid(*g.wood, 4 * n, n), {0, 200, 0}, 1e-4);
}

TEST(Wood, MaxDepthZeroGrowsNothingWhileContinuous)
{
    EXPECT_EQ(Grow({{P::TREE_CONTINUOUS, true}, {P::TREE_MAX_DEPTH, 0}}).result, nullptr);
    // Without continuous branches the depth limit does not apply.
    EXPECT_NE(Grow({{P::TREE_CONTINUOUS, false}, {P::TREE_MAX_DEPTH, 0}}).result, nullptr);
}

TEST(Wood, MinRadiusAboveRadiusKeepsOnlyTheFirstRingAndTheLeaves)
{
    Grown full = Grow({});
    Grown bare = Grow({{P::TREE_MIN_RADIUS, TvReal(46)}}); // the radius falls back to 45
    ASSERT_NE(bare.wood, nullptr);
    EXPECT_EQ(bare.wood->points().size(), 16u);
    EXPECT_EQ(bare.wood->polygons().size(), 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bare.wood->points()[i].y, 0.0);
    ASSERT_NE(bare.leaves, nullptr);
    ASSERT_EQ(bare.leaves->points().size(), full.leaves->points().size());
    for (size_t i = 0; i < full.leaves->points().size(); ++i) {
        EXPECT_EQ(bare.leaves->points()[i].x, full.leaves->points()[i].x);
        EXPECT_EQ(bare.leaves->points()[i].y, full.leaves->points()[i].y);
        EXPECT_EQ(bare.leaves->points()[i].z, full.leaves->points()[i].z);
    }
}

// ---------------------------------------------------------------------------------------------
// Branching

TEST(Branching, NotContinuousTrunkClosesAndForksIntoItsChildren)
{
    const int n = 8;
    Grown g = Grow({{P::TREE_CONTINUOUS, false},
                    {P::TREE_LEVELS, 2},
                    {P::TREE_SEGMENTS, 1},
                    {P::TREE_BRANCHES, 2},
                    {P::TREE_SIDES, n},
                    {P::TREE_LENGTH, TvReal(100)},
                    {P::TREE_LENGTH_FACTOR, TvReal(0.5)},
                    {P::TREE_RADIUS, TvReal(10)},
                    {P::TREE_RADIUS_FACTOR, TvReal(0.6)},
                    {P::TREE_BRANCH_ANGLE, TvReal(0.5)},
                    {P::TREE_BRANCH_TWIST, TvReal(0.3)}});
    ASSERT_NE(g.wood, nullptr);
    // Trunk: bottom ring, closing ring; each child: bottom ring of 4 x 8 sides clamped to 8, tip.
    ASSERT_EQ(g.wood->points().size(), 6u * n);
    ASSERT_EQ(g.wood->polygons().size(), 3u * n);
    const float T1 = Tolvo.taper[1];
    EXPECT_NEAR(T1, 10.0f / 3.0f, 1e-5);
    const TvVector top{0, 100, 0};
    for (int i = 0; i < n; ++i) EXPECT_NEAR(Distance(g.wood->points()[n + i], top), T1, 1e-4);
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        const size_t first = 2 * n + (j - 1) * 2 * n;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(Distance(g.wood->points()[first + i], top), T1 * 0.6, 1e-4);
        // The child's direction: tilted by the branch angle, turned by 2 pi j / 2 plus the twist
        // of one ended level; its length is the parent's times both factors.
        const double tilt = 0.5;
        const double turn = kPi * j + 0.3f;
        const TvVector dir{-std::sin(tilt) * std::sin(turn), std::cos(tilt), std::sin(tilt) * std::cos(turn)};
        const double length = 100 * 0.6f * 0.5f;
        for (int i = 0; i < n; ++i) ExpectNear(g.wood->points()[first + n + i], top + dir * length, 1e-3);
    }
}

TEST(Branching, ChildSidesFollowTheRadiusWithinThreeAndTheTrunksSides)
{
    struct Case {
        float taper, radius;
        int sides;
        float base;
        int expected;
    };
    const Case cases[] = {
        {10, 1, 16, 10, 16},    // 64, held to the trunk's sides
        {10, 0.1f, 16, 10, 6},  // 6.4, truncated
        {10, 0.01f, 16, 10, 3}, // 0.64, raised to 3
        {10, -1, 16, 10, 3},    // negative
        {0, 1, 16, 0, 3},       // 0 / 0
        {3e38f, 10, 16, 1, 3},  // the product overflows: no finite quotient
        {10, 1, 0, 10, 3},      // a trunk without sides still gives children 3
        {10, 1, 2, 10, 3},
        {std::numeric_limits<float>::quiet_NaN(), 1, 16, 10, 3},
        {1e-30f, 1, 16, 1e-38f, 16}, // a finite quotient past the int range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taper << " " << c.radius << " " << c.sides << " " << c.base);
        EXPECT_EQ(child_sides(c.taper, c.radius, c.sides, c.base), c.expected);
    }
}

// Points of a two-level, one-segment tree that is not continuous: 2 rings for the trunk and for
// each of its two children, so that the children's side count shows.
TEST(Branching, ChildRingsOfDegenerateRadiiHaveThreeSides)
{
    const Params fork = {
        {P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 2}, {P::TREE_SEGMENTS, 1}, {P::TREE_BRANCHES, 2}, {P::TREE_SIDES, 16}};
    struct Case {
        const char* name;
        Params params;
        size_t trunk_sides;
    };
    const Case cases[] = {
        {"radius 0", {{P::TREE_RADIUS, TvReal(0)}}, 16},
        {"products beyond float", {{P::TREE_RADIUS, TvReal(3e38)}}, 16},
        {"no trunk sides", {{P::TREE_SIDES, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grown g = Grow(With(fork, c.params));
        ASSERT_NE(g.wood, nullptr);
        EXPECT_EQ(g.wood->points().size(), 2 * c.trunk_sides + 2 * 2 * 3);
        EXPECT_EQ(g.wood->polygons().size(), c.trunk_sides + 2 * 3);
    }
}

TEST(Branching, ThinGrandchildrenGetThreeSides)
{
    // Three levels, not continuous, radius factor 0.01: the children of the trunk have 16
    // sides (64 clamped), theirs 0.64 x T[1] / R raised to 3.
    Grown g = Grow({{P::TREE_CONTINUOUS, false},
                    {P::TREE_LEVELS, 3},
                    {P::TREE_SEGMENTS, 1},
                    {P::TREE_BRANCHES, 2},
                    {P::TREE_SIDES, 16},
                    {P::TREE_RADIUS_FACTOR, TvReal(0.01)}});
    ASSERT_NE(g.wood, nullptr);
    EXPECT_EQ(g.wood->points().size(), 2u * 16 + 2 * 2 * 16 + 4 * 2 * 3);
}

TEST(Branching, QuadsWithoutAnyPointBeforeThemAreLeftOut)
{
    // The trunk has no sides and so no points. Its two children have a negative radius, so
    // their bottom rings (-10) fail the minimum radius of -5 while their quads (-5) pass it.
    // The first child's quads would name points -3 ... -1 and are left out; its closing ring
    // is still emitted. The second child's quads join the ring emitted before them, as quads
    // always do.
    Grown g = Grow({{P::TREE_CONTINUOUS, false},
                    {P::TREE_LEVELS, 2},
                    {P::TREE_SEGMENTS, 1},
                    {P::TREE_BRANCHES, 2},
                    {P::TREE_SIDES, 0},
                    {P::TREE_LENGTH_FACTOR, TvReal(1)},
                    {P::TREE_RADIUS, TvReal(10)},
                    {P::TREE_RADIUS_FACTOR, TvReal(-1)},
                    {P::TREE_MIN_RADIUS, TvReal(-5)}});
    ASSERT_NE(g.wood, nullptr);
    ASSERT_EQ(g.wood->points().size(), 2u * 3u);
    ASSERT_EQ(g.wood->polygons().size(), 3u);
    for (const TvPolygon& p : g.wood->polygons().span())
        for (int32_t k : {p.a, p.b, p.c, p.d}) {
            EXPECT_GE(k, 0);
            EXPECT_LT(k, 6);
        }
    EXPECT_EQ(g.leaves->polygons().size(), 2u);
}

struct ShapeCase {
    int bare_levels;
    int max_depth;
    bool continuous;
    size_t points;
};

TEST(Branching, BareLevelsAndDepthLimitPruneContinuousTreesOnly)
{
    // Three levels of one segment, one branch a level end, four sides everywhere: every ring
    // has 4 points. The trunk has 4 rings; a child from the end of level 1 has 3 and one of its
    // own from level 2 (2 rings); a child from the end of level 2 has 2.
    const ShapeCase cases[] = {
        {0, 16, true, 44}, {1, 16, true, 24}, {2, 16, true, 16}, {3, 16, true, 16},
        {0, 1, true, 16},  {0, 2, true, 36},  {3, 1, false, 24}, {0, 16, false, 24},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bare " << c.bare_levels << " depth " << c.max_depth << " continuous "
                                        << c.continuous);
        Grown g = Grow({{P::TREE_LEVELS, 3},
                        {P::TREE_SEGMENTS, 1},
                        {P::TREE_SIDES, 4},
                        {P::TREE_BRANCHES, 1},
                        {P::TREE_LENGTH_FACTOR, TvReal(1)},
                        {P::TREE_RADIUS_FACTOR, TvReal(1)},
                        {P::TREE_BARE_LEVELS, c.bare_levels},
                        {P::TREE_MAX_DEPTH, c.max_depth},
                        {P::TREE_CONTINUOUS, c.continuous}});
        ASSERT_NE(g.wood, nullptr);
        EXPECT_EQ(g.wood->points().size(), c.points);
    }
}

TEST(Branching, FullDropoutKeepsOnlyChildrenOfTheHighestTableValues)
{
    // One fork of 100 children at segment 0: child j is kept when Z[j] - 2 x drop > -1.01.
    const Params fork = {
        {P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 2}, {P::TREE_SEGMENTS, 1}, {P::TREE_BRANCHES, 100}, {P::TREE_SIDES, 4}};
    struct Case {
        double drop;
        size_t children;
    };
    // 1: only 0.993 (j = 73) and 0.995 (j = 91); 0.5: those above -0.01.
    size_t above = 0;
    for (int j = 1; j <= 100; ++j)
        if (Zufallszahl[j % 100] - 1.0 > -1.01) ++above;
    const Case cases[] = {{0, 100}, {1, 2}, {0.5, above}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        Grown g = Grow(With(fork, {{P::TREE_RND_DROP, TvReal(c.drop)}}));
        ASSERT_NE(g.wood, nullptr);
        EXPECT_EQ(g.wood->points().size(), 8 + c.children * 8);
        // Every kept child carries its tip leaf.
        EXPECT_EQ(g.leaves->polygons().size(), c.children);
    }
}

TEST(Branching, GravityPullsTiltedChildrenDown)
{
    const Params fork = {{P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 2}, {P::TREE_SEGMENTS, 3},
                         {P::TREE_BRANCHES, 3},       {P::TREE_SIDES, 6},  {P::TREE_BRANCH_ANGLE, TvReal(1.0)}};
    Grown light = Grow(fork);
    Grown heavy = Grow(With(fork, {{P::TREE_GRAVITY, TvReal(0.3)}}));
    ASSERT_NE(light.wood, nullptr);
    ASSERT_NE(heavy.wood, nullptr);
    ASSERT_EQ(light.wood->points().size(), heavy.wood->points().size());
    // The trunk's rings stay where they were, every child tip ends lower.
    const size_t trunk = 4 * 6;
    for (size_t i = 0; i < trunk; ++i) EXPECT_EQ(light.wood->points()[i].y, heavy.wood->points()[i].y);
    for (int j = 0; j < 3; ++j) {
        const size_t tip = trunk + j * 4 * 6 + 3 * 6;
        EXPECT_LT(heavy.wood->points()[tip].y, light.wood->points()[tip].y - 1) << j;
    }
}

} // namespace

#endif
