// The leaf step where the editions differ, measured on the leaves: the turn of a ring of
// leaves from one segment to the next, the spin and tilt of a leaf (on the tip as well in the
// older edition), and whether a leaf is ever left out. Each case says what both editions do.
#include <gtest/gtest.h>

#include <cmath>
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
using tolvo_test::LeafFrame;
using tolvo_test::Params;
using tolvo_test::With;

constexpr double kPi = 3.14159265358979323846;
constexpr bool kOlder = TOLVO_EDITION == 120;

// The generator's table of variation, its first entries.
constexpr double kTable[] = {-0.821, 0.234, 0.906, -0.951, 0.829};

// The newer edition's dropout of leaves; the older edition has no such parameter.
constexpr int32_t kLeafDropId = 4027;

// A straight trunk of one level of four segments, 10 long: rings of three leaves on segments 1
// and 2, and the tip leaf on segment 3, seven leaves in this order.
constexpr int kRingLeaves = 3;
Params LeafyTrunk(const Params& more = {})
{
    return With(With(tolvo_test::PlainTree(), {{ID::TREE_LEVELS, int32_t{1}},
                                               {ID::TREE_SEGMENTS, int32_t{4}},
                                               {ID::TREE_SIDES, int32_t{6}},
                                               {ID::TREE_LENGTH, 10.0f},
                                               {ID::TREE_RADIUS, 1.0f},
                                               {ID::TREE_BRANCHES, int32_t{0}},
                                               {ID::LEAF_SEGMENTS, int32_t{2}},
                                               {ID::LEAF_COUNT, int32_t{kRingLeaves}}}),
                more);
}

struct Grown {
    std::unique_ptr<host::Object> generator;
    const host::Object* result = nullptr;
    std::vector<LeafFrame> leaves;
};

Grown Grow(const Params& params)
{
    Grown g;
    g.generator = tolvo_test::GeneratorWith(params);
    g.generator->AppendChild(tolvo_test::FrameLeaf());
    g.result = host::BuildGenerator(*g.generator);
    if (const host::PolygonObject* leaves = tolvo_test::FindLeaves(g.result)) g.leaves = tolvo_test::LeafFrames(*leaves);
    return g;
}

// The ring of segment s turns by LEAF_TWIST x table[s] x pi in the older edition, a turn that
// varies from segment to segment, and by s x LEAF_TWIST in the newer one; leaf i of a ring of
// K lies 2 pi / K x i further on. A ring leaf points away from the branch, at the angle at
// which it sits.
class RingOfLeaves : public ::testing::TestWithParam<float> {};

TEST_P(RingOfLeaves, TurnsByTheTwistAsTheEditionSays)
{
    const float twist = GetParam();
    const Grown g = Grow(LeafyTrunk({{ID::LEAF_TWIST, twist}}));
    ASSERT_EQ(g.leaves.size(), 2u * kRingLeaves + 1);
    for (int s = 1; s <= 2; ++s) {
        const double turn = kOlder ? twist * kTable[s] * kPi : s * static_cast<double>(twist);
        for (int i = 0; i < kRingLeaves; ++i) {
            SCOPED_TRACE("segment " + std::to_string(s) + ", leaf " + std::to_string(i));
            const LeafFrame& leaf = g.leaves[static_cast<size_t>((s - 1) * kRingLeaves + i)];
            const double theta = turn + 2 * kPi / kRingLeaves * i;
            EXPECT_NEAR(tolvo_test::AngleBetween(tolvo_test::Heading(leaf.v2), theta), 0, 1e-5);
            EXPECT_NEAR(tolvo_test::AngleBetween(tolvo_test::Heading(leaf.origin), theta), 0, 1e-5);
            EXPECT_NEAR(leaf.v2.y, 0, 1e-6) << "it points straight out of the ring";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Twist, RingOfLeaves, ::testing::Values(0.0f, 0.5f, -1.2f),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// The tip leaf: without spin and tilt it is the branch's own frame, exactly. LEAF_ROTATION
// spins it about its own axis in both editions; LEAF_ANGLE tilts it in the older edition,
// while the newer edition's tip leaf keeps pointing along the branch.
struct TipCase {
    const char* what;
    float rotation, angle;
};

void PrintTo(const TipCase& c, std::ostream* os) { *os << c.what; }

class TipLeaf : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipLeaf, IsSpunAlwaysAndTiltedOnlyInTheOlderEdition)
{
    const TipCase& c = GetParam();
    const Grown g = Grow(LeafyTrunk({{ID::LEAF_ROTATION, c.rotation}, {ID::LEAF_ANGLE, c.angle}}));
    ASSERT_EQ(g.leaves.size(), 2u * kRingLeaves + 1);
    const LeafFrame& tip = g.leaves.back();
    const double tilt = kOlder ? c.angle : 0.0;
    EXPECT_NEAR(tolvo_test::FromVertical(tip.v2), std::fabs(tilt), 1e-6);
    if (c.rotation == 0.0f && tilt == 0.0) {
        EXPECT_EQ(tip.v1.x, 1.0f);
        EXPECT_EQ(tip.v1.y, 0.0f);
        EXPECT_EQ(tip.v1.z, 0.0f);
        EXPECT_EQ(tip.v2.x, 0.0f);
        EXPECT_EQ(tip.v2.y, 1.0f);
        EXPECT_EQ(tip.v2.z, 0.0f);
        EXPECT_EQ(tip.v3.z, 1.0f);
    }
    if (tilt == 0.0) {
        // Spun about the vertical by the rotation.
        EXPECT_NEAR(tip.v1.x, std::cos(c.rotation), 1e-6);
        EXPECT_NEAR(tip.v1.y, 0, 1e-6);
        EXPECT_NEAR(tip.v1.z, -std::sin(c.rotation), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, TipLeaf,
                         ::testing::Values(TipCase{"NeitherSpunNorTilted", 0.0f, 0.0f}, TipCase{"Spun", 0.6f, 0.0f},
                                           TipCase{"Tilted", 0.0f, 0.4f}, TipCase{"TiltedBack", 0.0f, -0.7f},
                                           TipCase{"SpunAndTilted", 0.6f, 0.4f}),
                         [](const auto& test) { return std::string(test.param.what); });

// Ring leaves are tilted by LEAF_ANGLE in both editions: out of the ring's plane, toward the
// branch's growth.
TEST(RingLeaf, IsTiltedByTheLeafAngleInBothEditions)
{
    const Grown g = Grow(LeafyTrunk({{ID::LEAF_ANGLE, 0.4f}}));
    ASSERT_EQ(g.leaves.size(), 2u * kRingLeaves + 1);
    for (size_t k = 0; k + 1 < g.leaves.size(); ++k)
        EXPECT_NEAR(tolvo_test::FromVertical(g.leaves[k].v2), kPi / 2 - 0.4, 1e-5) << "leaf " << k;
}

// A container holding the newer edition's leaf dropout: the newer edition keeps leaf 0 of every
// ring and those others whose table value passes it, the older edition keeps every leaf.
struct DropCase {
    float drop;
    size_t leaves;
};

class LeafDropout : public ::testing::TestWithParam<DropCase> {};

TEST_P(LeafDropout, LeavesOutLeavesOnlyInTheNewerEdition)
{
    const Grown kept = Grow(LeafyTrunk());
    const Grown g = Grow(LeafyTrunk({{kLeafDropId, TvReal(GetParam().drop)}}));
    EXPECT_EQ(g.leaves.size(), GetParam().leaves);
    if (kOlder) {
        EXPECT_EQ(tolvo_test::Digest(g.result), tolvo_test::Digest(kept.result)) << "the older edition reads no dropout";
    }
}

// Leaf i of the ring on segment s reads the table at s + i: for leaves 1 and 2 of segment 1 at
// 2 and 3 (0.906, -0.951), of segment 2 at 3 and 4 (-0.951, 0.829).
INSTANTIATE_TEST_SUITE_P(Drop, LeafDropout,
                         ::testing::Values(DropCase{0.0f, 7}, DropCase{0.5f, kOlder ? 7u : 5u}, DropCase{1.0f, kOlder ? 7u : 3u}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

} // namespace
