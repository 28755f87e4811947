// The collar and the root flare, options of our own: off they grow the tree as it always was;
// on, a branch's first ring lies hidden in its parent, its collar's foot on the parent and its
// other rings widen it by the stated amount over the stated length; and the trunk's base widens
// by the stated amount while the tree above the flare's height stays point for point the plain
// one.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/engine/BranchRings.h"
#include "host/generate/Generator.h"
#include "Otolvo.h"
#include "source/object/Collar.h"
#include "source/object/RootFlare.h"
#include "source/object/Tolvo.h"
#include "tests/support/MeshDigest.h"
#include "tests/support/Trees.h"

#if TOLVO_EDITION != 120

namespace {

namespace P = Otolvo;
using host::engine::BranchRings;
using host::engine::FindBranchRings;
using host::engine::Point3;
using tolvo_test::Digest;
using tolvo_test::Grow;
using tolvo_test::InitGeneratorWith;
using tolvo_test::Params;
using tolvo_test::With;
using Grown = tolvo_test::GrownTree;

constexpr double kPi = std::numbers::pi;

uint64_t DigestOf(const Params& params)
{
    auto generator = InitGeneratorWith(params);
    return Digest(host::BuildGenerator(*generator));
}

std::vector<Point3> PointsOf(const host::PolygonObject& mesh)
{
    std::vector<Point3> out;
    for (const TvVector& p : mesh.points().span()) out.push_back({p.x, p.y, p.z});
    return out;
}

Point3 Minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

// The points of one ring of a mesh's branch structure.
std::vector<Point3> RingPoints(const BranchRings& rings, const std::vector<Point3>& points, int32_t ring)
{
    std::vector<Point3> out;
    for (size_t i = 0; i < points.size(); ++i)
        if (rings.ring_of_point[i] == ring) out.push_back(points[i]);
    return out;
}

// The unit normal of a ring's plane (Newell's sum over its polygon).
Point3 Normal(const std::vector<Point3>& ring)
{
    Point3 n{0, 0, 0};
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point3& a = ring[i];
        const Point3& b = ring[(i + 1) % ring.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double l = Length(n);
    return {n[0] / l, n[1] / l, n[2] / l};
}

// ---------------------------------------------------------------------------------------------
// Off

TEST(CollarAndFlare, OffGrowTheTreeAsItWasAndOnAndOffAgainRestoreItExactly)
{
    const Params trees[] = {{}, {{P::ROOT_ENABLE, true}, {P::TREE_RND_DROP, TvReal(0.2)}, {P::TREE_SEED, 7}}};
    for (const Params& tree : trees) {
        const uint64_t plain = DigestOf(tree);
        // Settings that switch nothing on: the amounts of the collar and of the flare are 0, or
        // the flare has no height.
        const Params inert[] = {{{P::TREE_COLLAR_LENGTH, TvReal(6)}},
                                {{P::TREE_FLARE_HEIGHT, TvReal(300)}, {P::TREE_FLARE_LOBES, 5}},
                                {{P::TREE_FLARE, TvReal(1)}, {P::TREE_FLARE_HEIGHT, TvReal(0)}},
                                {{P::TREE_COLLAR, TvReal(0)}, {P::TREE_FLARE, TvReal(0)}}};
        for (const Params& settings : inert) EXPECT_EQ(DigestOf(With(tree, settings)), plain);

        const uint64_t collar = DigestOf(With(tree, {{P::TREE_COLLAR, TvReal(0.5)}}));
        const uint64_t flare = DigestOf(With(tree, {{P::TREE_FLARE, TvReal(0.5)}}));
        EXPECT_NE(collar, plain);
        EXPECT_NE(flare, plain);
        EXPECT_NE(flare, collar);
        EXPECT_EQ(DigestOf(tree), plain) << "a build with an option on leaves nothing to the next one";
        EXPECT_EQ(DigestOf(With(tree, {{P::TREE_COLLAR, TvReal(0.5)}})), collar);
    }
}

// ---------------------------------------------------------------------------------------------
// The collar

struct ForkCase {
    const char* name;
    Params tree;            // on the Init values
    bool plain_reaches_out; // without the collar some branch's first ring reaches beyond its parent's radius
};

void PrintTo(const ForkCase& c, std::ostream* os) { *os << c.name; }

class Collar : public ::testing::TestWithParam<ForkCase> {
protected:
    // How far the first rings of a tree's branches reach out of their parents: the most any
    // point of a first ring lies beyond the parent's inner radius (the middle of its ring's
    // sides), measured from the parent's axis, as a share of that radius; and the most any lies
    // off the plane of the parent's ring, as a share of its radius.
    struct Reach {
        double beyond = -1;
        double off_plane = 0;
        std::vector<int32_t> parents; // of every branch, in order
    };

    static Reach FirstRingsOf(const host::PolygonObject& wood)
    {
        const std::vector<Point3> points = PointsOf(wood);
        const BranchRings rings = FindBranchRings(points, wood.polygons().span());
        Reach reach;
        for (size_t b = 0; b < rings.branches.size(); ++b) {
            const host::engine::Branch& branch = rings.branches[b];
            reach.parents.push_back(branch.parent);
            if (b == 0) continue; // the trunk
            EXPECT_GE(branch.parent, 0) << "branch " << b << " starts on no branch";
            if (branch.parent < 0) continue;
            const host::engine::Ring& base = rings.rings[static_cast<size_t>(branch.rings.front())];
            // The parent's ring the branch starts in: the one centred where its first ring is.
            int32_t at = -1;
            for (int32_t r : rings.branches[static_cast<size_t>(branch.parent)].rings)
                if (at < 0 || host::engine::Distance(rings.rings[static_cast<size_t>(r)].centre, base.centre) <
                                  host::engine::Distance(rings.rings[static_cast<size_t>(at)].centre, base.centre))
                    at = r;
            const std::vector<Point3> parent = RingPoints(rings, points, at);
            const host::engine::Ring& fork = rings.rings[static_cast<size_t>(at)];
            const Point3 axis = Normal(parent);
            const double inner = fork.radius * std::cos(kPi / static_cast<double>(parent.size()));
            for (const Point3& q : RingPoints(rings, points, branch.rings.front())) {
                const Point3 v = Minus(q, fork.centre);
                const double along = Dot(v, axis);
                const double across = Length(Minus(v, {along * axis[0], along * axis[1], along * axis[2]}));
                reach.beyond = std::max(reach.beyond, (across - inner) / inner);
                reach.off_plane = std::max(reach.off_plane, std::fabs(along) / fork.radius);
            }
        }
        return reach;
    }
};

TEST_P(Collar, HidesEveryBranchsFirstRingInItsParentAndKeepsItOnItsParent)
{
    const Params& tree = GetParam().tree;
    Grown plain = Grow(tree, nullptr, true);
    Grown collared = Grow(With(tree, {{P::TREE_COLLAR, TvReal(0.8)}}), nullptr, true);
    ASSERT_NE(plain.wood, nullptr);
    ASSERT_NE(collared.wood, nullptr);

    const Reach before = FirstRingsOf(*plain.wood);
    const Reach after = FirstRingsOf(*collared.wood);
    ASSERT_GT(after.parents.size(), 1u) << "the tree has branches";
    EXPECT_EQ(after.parents, before.parents) << "every branch starts on the parent it started on";
    EXPECT_LT(after.beyond, 0.0) << "a first ring reaches out of its parent";
    EXPECT_LT(after.off_plane, 1e-4) << "first rings lie in their parent's ring";
    // Plain first rings stand tilted across their parent's ring, reaching above and below it
    // where the parent's surface need not cover them.
    EXPECT_GT(before.off_plane, 0.1);
    if (GetParam().plain_reaches_out) {
        EXPECT_GT(before.beyond, 0.0) << "the case shows the rims the collar hides";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forks, Collar,
    ::testing::Values(ForkCase{"init", {}, false},
                      ForkCase{"children_wider_than_parents", {{P::TREE_RADIUS_FACTOR, TvReal(1.3)}}, true},
                      ForkCase{
                          "not_continuous", {{P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 5}, {P::TREE_SEGMENTS, 3}}, false},
                      ForkCase{"five_sides_and_much_jitter", {{P::TREE_SIDES, 5}, {P::TREE_JITTER, TvReal(1)}}, false},
                      ForkCase{"branches_pointing_back", {{P::TREE_BRANCH_ANGLE, TvReal(2.2)}, {P::TREE_LEVELS, 3}}, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The distance of p from the line through `from` along the unit vector `along`, and how far
// along that line it lies.
struct AxisPlace {
    double across, along;
};
AxisPlace PlaceOn(const Point3& p, const Point3& from, const Point3& along)
{
    const Point3 v = Minus(p, from);
    const double h = Dot(v, along);
    return {Length(Minus(v, {h * along[0], h * along[1], h * along[2]})), h};
}

// A straight trunk of two levels of one segment, with one straight branch of one segment that
// runs from its base ring of radius r to its tip: its plain radius falls linearly, so that each
// ring of the collar can be held to the plain branch it lies on.
TEST(CollarRings, SpreadTheFootOverTheParentAndEaseBackToTheBranchOverTheStatedLength)
{
    const Params tree = {{P::TREE_LEVELS, 2}, {P::TREE_SEGMENTS, 1}, {P::TREE_BRANCHES, 1}, {P::TREE_SIDES, 16}};
    struct Case {
        double strength, length;
    } cases[] = {{0.5, 2}, {1, 0.5}, {0.25, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collar " << c.strength << ", length " << c.length);
        Grown g = Grow(With(tree, {{P::TREE_COLLAR, TvReal(c.strength)}, {P::TREE_COLLAR_LENGTH, TvReal(c.length)}}));
        ASSERT_NE(g.wood, nullptr);
        const std::vector<Point3> points = PointsOf(*g.wood);
        const BranchRings rings = FindBranchRings(points, g.wood->polygons().span());
        ASSERT_EQ(rings.branches.size(), 2u);
        const host::engine::Branch& child = rings.branches[1];
        ASSERT_EQ(child.rings.size(), static_cast<size_t>(kCollarRings + 2)) << "the base ring, the collar's and the tip";

        const double r = Tolvo.taper[1] * Tolvo.TREE_RADIUS_FACTOR;
        const double inner = Tolvo.taper[1] * std::cos(kPi / 16);
        const Point3 base = rings.rings[static_cast<size_t>(child.rings.front())].centre;
        const Point3 tip = rings.rings[static_cast<size_t>(child.rings.back())].centre;
        const double length = Length(Minus(tip, base));
        const Point3 up = Minus(tip, base);
        const Point3 along = {up[0] / length, up[1] / length, up[2] / length};
        auto ring = [&](int k) { return RingPoints(rings, points, child.rings[static_cast<size_t>(k)]); };
        const std::vector<Point3> feet = ring(1), middle = ring(2), end = ring(kCollarRings);
        ASSERT_EQ(feet.size(), 16u);
        for (size_t i = 0; i < feet.size(); ++i) {
            SCOPED_TRACE(i);
            // The foot on the parent, a straight trunk up the y axis, and wider than the branch.
            const AxisPlace foot = PlaceOn(feet[i], base, along);
            EXPECT_NEAR(std::hypot(feet[i][0], feet[i][2]), inner, 1e-4 * r);
            EXPECT_GT(foot.across, r * (1 - foot.along / length) * (1 + 0.1 * c.strength));
            // The ring between widened by a quarter of the collar, the last on the plain branch,
            // half the collar's length apart.
            const AxisPlace mid = PlaceOn(middle[i], base, along);
            const AxisPlace last = PlaceOn(end[i], base, along);
            EXPECT_NEAR(mid.across, r * (1 - mid.along / length) * (1 + c.strength / 4), 1e-4 * r);
            EXPECT_NEAR(last.across, r * (1 - last.along / length), 1e-4 * r);
            EXPECT_NEAR(last.along - mid.along, c.length * r / 2, 1e-4 * r);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The root flare

struct FlareCase {
    const char* name;
    int lobes;
    double height;
    int flared_segments; // trunk segments that start below the height
};

void PrintTo(const FlareCase& c, std::ostream* os) { *os << c.name; }

class RootFlare : public ::testing::TestWithParam<FlareCase> {};

// The Init tree: a first level of four segments of 28.75, a trunk of 16 sides and radius 10,
// jitter and bends, and its first branches 115 up.
TEST_P(RootFlare, WidensTheBaseByTheStatedAmountAndLeavesTheTreeAboveItsHeightAsItWas)
{
    const int lobes = GetParam().lobes;
    const double height = GetParam().height;
    constexpr double kStrength = 0.75;
    const Params flare = {
        {P::TREE_FLARE, TvReal(kStrength)}, {P::TREE_FLARE_HEIGHT, TvReal(height)}, {P::TREE_FLARE_LOBES, lobes}};
    Grown plain = Grow({}, nullptr, true);
    Grown flared = Grow(flare, nullptr, true);
    ASSERT_NE(plain.wood, nullptr);
    ASSERT_NE(flared.wood, nullptr);
    const int n = Tolvo.TREE_SIDES;
    const double R = Tolvo.TREE_RADIUS;
    ASSERT_EQ(n, 16);

    // The base ring, around the origin on the ground.
    for (int i = 0; i < n; ++i) {
        const TvVector& p = flared.wood->points()[static_cast<size_t>(i)];
        EXPECT_EQ(p.y, 0.0);
        const double radius = std::hypot(p.x, p.z);
        if (lobes == 0 || i % (n / lobes) == 0) {
            EXPECT_NEAR(radius, R * (1 + kStrength), 1e-5 * R) << "crest " << i;
        } else if (i % (n / lobes) == n / lobes / 2) {
            EXPECT_NEAR(radius, R * (1 + kStrength / 4), 1e-5 * R) << "between " << i;
        }
    }

    // The trunk's rings below the flare's height each gained kFlareRings rings above them; from
    // the first ring at or above that height on, the wood is the plain tree's, shifted by them:
    // the rest of the trunk, and then every branch, also those that start below the height.
    int flared_segments = 0;
    while (Tolvo.climb[flared_segments] < height) ++flared_segments;
    ASSERT_EQ(flared_segments, GetParam().flared_segments);
    const size_t first_kept = static_cast<size_t>(flared_segments * n);
    const size_t shift = static_cast<size_t>(flared_segments * kFlareRings * n);
    const auto& before = plain.wood->points();
    const auto& after = flared.wood->points();
    ASSERT_EQ(after.size(), before.size() + shift);
    ASSERT_EQ(flared.wood->polygons().size(), plain.wood->polygons().size() + shift);
    size_t differing = 0;
    for (size_t i = first_kept; i < before.size(); ++i)
        differing += before[i].x != after[i + shift].x || before[i].y != after[i + shift].y || before[i].z != after[i + shift].z;
    EXPECT_EQ(differing, 0u) << "points above the flare moved";
    ASSERT_NE(plain.leaves, nullptr);
    ASSERT_NE(flared.leaves, nullptr);
    EXPECT_EQ(Digest(flared.leaves), Digest(plain.leaves)) << "the leaves moved";
    const auto& quads_before = plain.wood->polygons();
    const auto& quads_after = flared.wood->polygons();
    const auto& uv_before = tolvo_test::UVWOf(*plain.wood)->quads();
    const auto& uv_after = tolvo_test::UVWOf(*flared.wood)->quads();
    for (size_t q = first_kept; q < quads_before.size(); ++q) {
        const TvPolygon& a = quads_before[q];
        const TvPolygon& b = quads_after[q + shift];
        const auto s = static_cast<int32_t>(shift);
        ASSERT_TRUE(a.a + s == b.a && a.b + s == b.b && a.c + s == b.c && a.d + s == b.d) << "polygon " << q;
        ASSERT_EQ(uv_before[q].a.y, uv_after[q + shift].a.y) << "polygon " << q;
        ASSERT_EQ(uv_before[q].c.x, uv_after[q + shift].c.x) << "polygon " << q;
    }

    // The plain ring at the top of the first segment, 28.75 up, widened by the flare there: each
    // point's distance from the ring's centre grows by the same share (with lobes the centre
    // itself moves, as the ring's jitter offset is widened unevenly).
    if (lobes != 0) return;
    const double swell = kStrength * std::pow(1 - Tolvo.climb[1] / height, 2);
    const size_t ring_one = static_cast<size_t>((1 + kFlareRings) * n);
    for (int i = 0; i < n; ++i) {
        TvVector plain_centre{0, 0, 0}, flared_centre{0, 0, 0};
        for (int k = 0; k < n; ++k) {
            plain_centre = plain_centre + before[static_cast<size_t>(n + k)] * (1.0 / n);
            flared_centre = flared_centre + after[ring_one + static_cast<size_t>(k)] * (1.0 / n);
        }
        const double plain_radius = tolvo_test::Distance(before[static_cast<size_t>(n + i)], plain_centre);
        const double flared_radius = tolvo_test::Distance(after[ring_one + static_cast<size_t>(i)], flared_centre);
        EXPECT_NEAR(flared_radius, plain_radius * (1 + swell), 1e-3 * plain_radius) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Flares, RootFlare,
                         ::testing::Values(FlareCase{"round", 0, 40, 2}, FlareCase{"four_lobes", 4, 40, 2},
                                           FlareCase{"above_the_first_branches", 0, 150, 6}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace

#endif
