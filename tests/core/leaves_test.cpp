// The leaf step: where leaves are made, how each is placed, turned and scaled, and how its
// polygons refer to its own points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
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

// A leaf shape that shows its frame: point 0 is the attachment point, points 1, 2 and 3 lie
// one unit along the leaf's own x, y and z.
std::unique_ptr<host::PolygonObject> FrameShape()
{
    return tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}},
                                 {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
}

// The frame of leaf k grown from FrameShape.
struct LeafFrame {
    TvVector at, v1, v2, v3;
};

LeafFrame FrameOf(const host::PolygonObject& leaves, size_t k)
{
    const auto& p = leaves.points();
    const TvVector at = p[4 * k];
    return {at, p[4 * k + 1] - at, p[4 * k + 2] - at, p[4 * k + 3] - at};
}

double Length(const TvVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void ExpectNear(const TvVector& got, const TvVector& want, double tol = 1e-5)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Groups of at least three equal points in a row: the collapsed closing rings at the tips.
std::vector<TvVector> Tips(const host::PolygonObject& wood)
{
    std::vector<TvVector> tips;
    const auto& p = wood.points();
    size_t i = 0;
    while (i < p.size()) {
        size_t j = i + 1;
        while (j < p.size() && p[j].x == p[i].x && p[j].y == p[i].y && p[j].z == p[i].z) ++j;
        if (j - i >= 3) tips.push_back(p[i]);
        i = j;
    }
    return tips;
}

TEST(Leaves, DefaultsPutOneLeafOnEveryTip)
{
    for (bool roots : {false, true}) {
        SCOPED_TRACE(roots);
        Grown g = Grow({{P::ROOT_ENABLE, roots}}, nullptr, true);
        ASSERT_NE(g.leaves, nullptr);
        const std::vector<TvVector> tips = Tips(*g.wood);
        // Root tips hang below the ground; only the tree's carry leaves.
        std::vector<TvVector> tree_tips;
        for (const TvVector& t : tips)
            if (t.y > 0) tree_tips.push_back(t);
        ASSERT_GT(tree_tips.size(), 10u);
        ASSERT_EQ(g.leaves->polygons().size(), tree_tips.size());
        // The built-in quad's first two points sit on either side of its attachment point.
        for (size_t k = 0; k < tree_tips.size(); ++k) {
            const TvVector anchor = (g.leaves->points()[4 * k] + g.leaves->points()[4 * k + 1]) * 0.5;
            ExpectNear(anchor, tree_tips[k], 1e-3);
        }
    }
}

TEST(Leaves, NoneWhenTheCountIsZero)
{
    for (int segments : {0, 3}) {
        Grown g = Grow({{P::LEAF_COUNT, 0}, {P::LEAF_SEGMENTS, segments}});
        EXPECT_EQ(g.result, nullptr);
        EXPECT_EQ(Blatt.n_polygons, 0);
        EXPECT_EQ(Blatt.n_points, 0);
    }
}

// A trunk of two levels of three segments, 15 high each, radius 10 falling evenly to 0, with
// leaves on the segment below the tip (index 4, which ends no level) and on the tip.
const Params kLeafyTrunk = {
    {P::TREE_LEVELS, 2},          {P::TREE_SEGMENTS, 3}, {P::TREE_LENGTH, TvReal(45)}, {P::TREE_LENGTH_FACTOR, TvReal(1)},
    {P::TREE_RADIUS, TvReal(10)}, {P::TREE_SIDES, 6},    {P::TREE_BRANCHES, 0},        {P::LEAF_SEGMENTS, 1}};

TEST(Leaves, RingLeavesLieInTheRingPlanePointingOutward)
{
    const float J = 0.3f;
    struct Case {
        int K;
        float twist;
    };
    for (const Case c : {Case{5, 0.0f}, Case{5, 0.4f}, Case{2, -1.0f}, Case{1, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.K << " leaves, twist " << c.twist);
        Grown g = Grow(With(kLeafyTrunk, {{P::LEAF_COUNT, c.K}, {P::LEAF_TWIST, TvReal(c.twist)}, {P::TREE_JITTER, TvReal(J)}}),
                       FrameShape());
        ASSERT_NE(g.leaves, nullptr);
        ASSERT_EQ(g.leaves->points().size(), 4u * (c.K + 1));
        const int s = 4;
        const float rho = Tolvo.taper[s + 1];
        EXPECT_NEAR(rho, 10.0f / 6.0f, 1e-5);
        const TvVector vec{0, 75, 0};
        const double jx = 10 * Zufallszahl[s] * J;
        const double jz = 10 * Zufallszahl[s + 1] * J;
        for (int i = 0; i < c.K; ++i) {
            SCOPED_TRACE(i);
            const double theta = s * c.twist + 2 * kPi / c.K * i;
            const LeafFrame f = FrameOf(*g.leaves, i);
            ExpectNear(f.at, vec + TvVector{-rho * std::sin(theta) + jx, 0, rho * std::cos(theta) + jz});
            ExpectNear(f.v1, {std::cos(theta), 0, std::sin(theta)});
            ExpectNear(f.v2, {-std::sin(theta), 0, std::cos(theta)});
            ExpectNear(f.v3, {0, -1, 0});
        }
    }
}

TEST(Leaves, TipLeafPointsAlongTheBranchWhateverAngleAndTwist)
{
    for (const Params& turns : {Params{}, Params{{P::LEAF_ANGLE, TvReal(0.7)}, {P::LEAF_TWIST, TvReal(0.4)}}}) {
        Grown g = Grow(With(kLeafyTrunk, turns), FrameShape());
        ASSERT_NE(g.leaves, nullptr);
        const size_t tip = g.leaves->points().size() / 4 - 1;
        const LeafFrame f = FrameOf(*g.leaves, tip);
        ExpectNear(f.at, {0, 90, 0});
        ExpectNear(f.v1, {1, 0, 0});
        ExpectNear(f.v2, {0, 1, 0});
        ExpectNear(f.v3, {0, 0, 1});
    }
    // The ring leaf does take the angle: it no longer lies in the ring plane.
    Grown tilted = Grow(With(kLeafyTrunk, {{P::LEAF_ANGLE, TvReal(0.7)}}), FrameShape());
    EXPECT_GT(std::fabs(FrameOf(*tilted.leaves, 0).v2.y), 0.5);
}

TEST(Leaves, AlignmentTurnsEveryLeafStraightDownOrUp)
{
    // The Init tree with its randomness, four leaves a ring on three segment indices.
    for (double align : {1.0, -1.0}) {
        SCOPED_TRACE(align);
        Grown g = Grow({{P::LEAF_ALIGN, TvReal(align)}, {P::LEAF_COUNT, 4}, {P::LEAF_SEGMENTS, 3}}, FrameShape(), true);
        ASSERT_NE(g.leaves, nullptr);
        const size_t leaves = g.leaves->points().size() / 4;
        ASSERT_GT(leaves, 100u);
        for (size_t k = 0; k < leaves; ++k) {
            const LeafFrame f = FrameOf(*g.leaves, k);
            const TvVector v2 = f.v2 * (1.0 / Length(f.v2));
            ExpectNear(v2, {0, -align, 0}, 1e-4);
        }
    }
}

TEST(Leaves, DropoutKeepsLeafZeroAndLeavesOfTheHighestTableValues)
{
    // 100 leaves on index 14 of a 16-index trunk: leaf i reads Z[14 + i], so with full dropout
    // only leaf 0 and leaves 59 (0.993) and 77 (0.995) remain, besides the tip leaf.
    const Params trunk = {{P::TREE_LEVELS, 4},   {P::TREE_SEGMENTS, 4}, {P::TREE_LENGTH_FACTOR, TvReal(1)},
                          {P::TREE_BRANCHES, 0}, {P::LEAF_SEGMENTS, 1}, {P::LEAF_COUNT, 100}};
    Grown all = Grow(With(trunk, {{P::LEAF_RND_DROP, TvReal(0)}}), FrameShape());
    ASSERT_NE(all.leaves, nullptr);
    EXPECT_EQ(all.leaves->polygons().size(), 101u);

    Grown few = Grow(With(trunk, {{P::LEAF_RND_DROP, TvReal(1)}}), FrameShape());
    ASSERT_NE(few.leaves, nullptr);
    ASSERT_EQ(few.leaves->polygons().size(), 4u);
    // The kept leaves keep their places on the ring.
    const int kept[3] = {0, 59, 77};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(kept[k]);
        const LeafFrame a = FrameOf(*all.leaves, kept[k]);
        const LeafFrame b = FrameOf(*few.leaves, k);
        ExpectNear(b.at, a.at, 0);
        ExpectNear(b.v2, a.v2, 0);
    }
    ExpectNear(FrameOf(*few.leaves, 3).at, FrameOf(*all.leaves, 100).at, 0);
}

TEST(Leaves, ScaleFollowsTheTrunkTaperAtTheirIndex)
{
    // Two levels of one segment, equally long: T = 10, 5, 0. The trunk carries a ring leaf at
    // index 0; its two children end at index 1 with tip leaves of scale T[1] / R = 1/2,
    // whatever their own radius factor.
    const Params fork = {{P::TREE_CONTINUOUS, false},
                         {P::TREE_LEVELS, 2},
                         {P::TREE_SEGMENTS, 1},
                         {P::TREE_BRANCHES, 2},
                         {P::TREE_LENGTH_FACTOR, TvReal(1)},
                         {P::TREE_RADIUS, TvReal(10)},
                         {P::TREE_RADIUS_FACTOR, TvReal(0.3)},
                         {P::LEAF_SEGMENTS, 1},
                         {P::LEAF_SIZE, TvReal(2)},
                         {P::LEAF_STRETCH, TvReal(3)}};
    struct Case {
        bool by_radius;
        double scale[3];
    };
    for (const Case c : {Case{false, {1, 1, 1}}, Case{true, {1, 0.5, 0.5}}}) {
        SCOPED_TRACE(c.by_radius);
        Grown g = Grow(With(fork, {{P::LEAF_SCALE_BY_RADIUS, c.by_radius}}), FrameShape());
        ASSERT_NE(g.leaves, nullptr);
        ASSERT_EQ(g.leaves->points().size(), 3u * 4u);
        for (int k = 0; k < 3; ++k) {
            const LeafFrame f = FrameOf(*g.leaves, k);
            // Stretch acts along the leaf's own y only. The leaves sit some 500 high, where
            // single precision keeps about four decimals.
            EXPECT_NEAR(Length(f.v1), 2 * c.scale[k], 1e-4) << k;
            EXPECT_NEAR(Length(f.v2), 6 * c.scale[k], 1e-4) << k;
            EXPECT_NEAR(Length(f.v3), 2 * c.scale[k], 1e-4) << k;
        }
    }
}

TEST(Leaves, EachCopyRefersToItsOwnPointsAndKeepsTheShapesTexture)
{
    const std::vector<TvPolygon> polygons = {{0, 1, 2, 3}, {0, 3, 4, 5}};
    const std::vector<TvUVWQuad> uvw = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                        {{0.5, 0.5, 0}, {0.25, 0, 0}, {0, 0.25, 0}, {0.75, 1, 0}}};
    auto shape = tolvo_test::MakeShape({{0, 0, 0}, {3, 1.5, 0.5}, {2.5, 6, 0}, {0, 10, -0.5}, {-2.5, 6, 0}, {-3, 1.5, 0.5}},
                                       polygons, uvw);
    Grown g = Grow({{P::LEAF_COUNT, 3}, {P::LEAF_SEGMENTS, 2}}, std::move(shape), true);
    ASSERT_NE(g.leaves, nullptr);
    const int M = 6;
    const size_t leaves = g.leaves->points().size() / M;
    ASSERT_GT(leaves, 2u);
    ASSERT_EQ(g.leaves->polygons().size(), 2 * leaves);
    const host::UVWTag* tag = tolvo_test::UVWOf(*g.leaves);
    ASSERT_NE(tag, nullptr);
    for (size_t k = 0; k < leaves; ++k) {
        for (size_t q = 0; q < 2; ++q) {
            const TvPolygon& got = g.leaves->polygons()[2 * k + q];
            const int32_t shift = static_cast<int32_t>(k) * M;
            EXPECT_EQ(got.a, polygons[q].a + shift);
            EXPECT_EQ(got.b, polygons[q].b + shift);
            EXPECT_EQ(got.c, polygons[q].c + shift);
            EXPECT_EQ(got.d, polygons[q].d + shift);
            const TvUVWQuad& u = tag->quads()[2 * k + q];
            EXPECT_EQ(u.b.x, uvw[q].b.x);
            EXPECT_EQ(u.d.y, uvw[q].d.y);
        }
    }
}

} // namespace

#endif
