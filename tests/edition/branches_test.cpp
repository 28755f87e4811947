// The branch recursion where the editions differ, measured on the geometry: how far the rings
// inside a level sit off the axis, how the children at a level end are turned and how long
// they grow, and whether a child is ever left out. Each case says what both editions do.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "tests/edition/LeafFrames.h"
#include "tests/support/MeshDigest.h"
#include "Otolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"

namespace {

namespace ID = Otolvo;
using tolvo_test::Params;
using tolvo_test::With;

constexpr double kPi = 3.14159265358979323846;
constexpr bool kOlder = TOLVO_EDITION == 120;

// The generator's table of variation, its first entries.
constexpr double kTable[] = {-0.821, 0.234, 0.906, -0.951, 0.829, -0.691, -0.933, 0.382};

// The newer edition's dropout of child branches; the older edition has no such parameter.
constexpr int32_t kBranchDropId = 4024;

TvVector Centre(const host::PolygonObject& wood, size_t first, size_t n)
{
    double x = 0, y = 0, z = 0;
    for (size_t i = first; i < first + n; ++i) {
        x += wood.points()[i].x;
        y += wood.points()[i].y;
        z += wood.points()[i].z;
    }
    return TvVector{static_cast<TvReal>(x / n), static_cast<TvReal>(y / n), static_cast<TvReal>(z / n)};
}

// The sideways offset of the ring at the top of segment s, inside a level:
// TREE_RADIUS x table[s] x TREE_JITTER along x and the same with table[s + 1] along z, and a
// quarter of that in the older edition. The rings at level ends sit on the axis.
struct JitterCase {
    const char* what;
    std::optional<float> jitter; // none: the container does not hold it
    double used;                 // the jitter the build goes by
};

void PrintTo(const JitterCase& c, std::ostream* os) { *os << c.what; }

class RingOffset : public ::testing::TestWithParam<JitterCase> {};

TEST_P(RingOffset, IsTheRadiusTimesTheTableTimesTheJitterAQuarterOfItInTheOlderEdition)
{
    const JitterCase& c = GetParam();
    constexpr int kSides = 8, kSegments = 4, kLevels = 2;
    constexpr double kRadius = 10;
    auto g = tolvo_test::GeneratorWith(With(tolvo_test::PlainTree(), {{ID::TREE_LEVELS, int32_t{kLevels}},
                                                                      {ID::TREE_SEGMENTS, int32_t{kSegments}},
                                                                      {ID::TREE_SIDES, int32_t{kSides}},
                                                                      {ID::TREE_RADIUS, TvReal(kRadius)},
                                                                      {ID::TREE_BRANCHES, int32_t{0}}}));
    if (c.jitter) host::SetParameter(*g, ID::TREE_JITTER, TvReal(*c.jitter));
    else host::RemoveParameter(*g, ID::TREE_JITTER);
    const host::PolygonObject* wood = tolvo_test::FindWood(host::BuildGenerator(*g));
    ASSERT_NE(wood, nullptr);
    // The trunk alone: its base ring, then the top ring of every segment in turn.
    ASSERT_EQ(wood->points().size(), static_cast<size_t>(kSides * (kLevels * kSegments + 1)));

    const double scale = kOlder ? 0.25 : 1.0;
    for (int s = 0; s + 1 < kLevels * kSegments; ++s) {
        SCOPED_TRACE("top of segment " + std::to_string(s));
        const TvVector centre = Centre(*wood, static_cast<size_t>(kSides * (s + 1)), kSides);
        const bool ends_level = s % kSegments == kSegments - 1;
        const double jx = ends_level ? 0 : kRadius * kTable[s] * c.used * scale;
        const double jz = ends_level ? 0 : kRadius * kTable[s + 1] * c.used * scale;
        EXPECT_NEAR(centre.x, jx, 1e-4);
        EXPECT_NEAR(centre.z, jz, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Jitter, RingOffset,
                         ::testing::Values(JitterCase{"Half", 0.5f, 0.5}, JitterCase{"Two", 2.0f, 2.0},
                                           JitterCase{"Absent", std::nullopt, kOlder ? 0.2 : 0.8}),
                         [](const auto& test) { return std::string(test.param.what); });

// Three levels of one segment, 10, 5 and 2.5 long; the trunk starts branches only at the end of level 2, three of
// them, tilted by 0.5 and twisted by 0.3, and they grow no branches of their own. Every tip
// carries one leaf that points along its branch: first the trunk's, then child 1, 2 and 3.
Params ChildrenAtTheEndOfLevelTwo()
{
    return With(tolvo_test::PlainTree(), {{ID::TREE_LEVELS, int32_t{3}},
                                          {ID::TREE_SEGMENTS, int32_t{1}},
                                          {ID::TREE_SIDES, int32_t{6}},
                                          {ID::TREE_BRANCHES, int32_t{3}},
                                          {ID::TREE_BARE_LEVELS, int32_t{1}},
                                          {ID::TREE_MAX_DEPTH, int32_t{2}},
                                          {ID::TREE_BRANCH_ANGLE, 0.5f},
                                          {ID::TREE_BRANCH_TWIST, 0.3f},
                                          {ID::TREE_LENGTH, 10.0f},
                                          {ID::TREE_LENGTH_FACTOR, 0.5f},
                                          {ID::TREE_RADIUS_FACTOR, 0.8f},
                                          {ID::LEAF_COUNT, int32_t{1}}});
}

std::unique_ptr<host::Object> Grow(const Params& params)
{
    auto g = tolvo_test::GeneratorWith(params);
    g->AppendChild(tolvo_test::FrameLeaf());
    return g;
}

TEST(ChildBranch, IsTurnedByTheTwistOnceInTheOlderEditionAndByTheLevelNumberTimesItInTheNewer)
{
    auto g = Grow(ChildrenAtTheEndOfLevelTwo());
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(host::BuildGenerator(*g));
    ASSERT_NE(leaves, nullptr);
    const auto frames = tolvo_test::LeafFrames(*leaves);
    ASSERT_EQ(frames.size(), 4u);
    const double twist = 0.3 * (kOlder ? 1 : 2); // level 2 has just ended
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE("child " + std::to_string(j));
        const TvVector& direction = frames[static_cast<size_t>(j)].v2;
        EXPECT_NEAR(tolvo_test::AngleBetween(tolvo_test::Heading(direction), 2 * kPi / 3 * j + twist), 0, 1e-5);
        EXPECT_NEAR(tolvo_test::FromVertical(direction), 0.5, 1e-5);
    }
}

TEST(ChildBranch, GrowsItsParentsLengthTimesTheRadiusAndLengthFactors)
{
    auto g = Grow(ChildrenAtTheEndOfLevelTwo());
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(host::BuildGenerator(*g));
    ASSERT_NE(leaves, nullptr);
    const auto frames = tolvo_test::LeafFrames(*leaves);
    ASSERT_EQ(frames.size(), 4u);
    // They start at the top of level 2, at 10 + 5, and level 2 is 5 long: 5 x 0.8 x 0.5.
    for (size_t j = 1; j <= 3; ++j) {
        const TvVector& tip = frames[j].origin;
        const double y = tip.y - 15.0;
        EXPECT_NEAR(std::sqrt(tip.x * tip.x + y * y + tip.z * tip.z), 2.0, 1e-5) << "child " << j;
    }
}

// A container holding the newer edition's dropout: the newer edition leaves out the children
// whose table value does not pass it, the older edition has no dropout and keeps them all.
struct DropCase {
    float drop;
    size_t tips; // the trunk's and those of the children that grow
};

class ChildDropout : public ::testing::TestWithParam<DropCase> {};

TEST_P(ChildDropout, LeavesOutChildrenOnlyInTheNewerEdition)
{
    auto kept = Grow(ChildrenAtTheEndOfLevelTwo());
    const uint64_t without = tolvo_test::Digest(host::BuildGenerator(*kept));
    auto g = Grow(With(ChildrenAtTheEndOfLevelTwo(), {{kBranchDropId, TvReal(GetParam().drop)}}));
    const host::Object* result = host::BuildGenerator(*g);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(tolvo_test::LeafFrames(*leaves).size(), GetParam().tips);
    if (kOlder) {
        EXPECT_EQ(tolvo_test::Digest(result), without) << "the older edition reads no dropout";
    }
}

// The children at the end of level 2 read the table at 2, 3 and 4: 0.906, -0.951 and 0.829.
INSTANTIATE_TEST_SUITE_P(Drop, ChildDropout,
                         ::testing::Values(DropCase{0.0f, 4}, DropCase{0.5f, kOlder ? 4u : 3u}, DropCase{1.0f, kOlder ? 4u : 1u}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

} // namespace
