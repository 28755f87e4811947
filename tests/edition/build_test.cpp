// The build where the editions differ: planar leaf UVs, the host's go-ahead in the hierarchy
// help, the phong angle, and the precision of what the result holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"
#include "host/model/PluginObject.h"

namespace {

namespace ID = Otolvo;
using tolvo_test::Params;
using tolvo_test::With;

constexpr bool kOlder = TOLVO_EDITION == 120;

#if TOLVO_EDITION == 120
static_assert(std::is_same_v<decltype(TvVector::x), float>, "the older edition's host vectors are single precision");
#endif

// The trunk alone, one level of two segments, a ring of three leaves on the lower one and the
// tip leaf: four leaves.
Params SmallTree()
{
    return With(tolvo_test::PlainTree(), {{ID::TREE_LEVELS, int32_t{1}},
                                          {ID::TREE_SEGMENTS, int32_t{2}},
                                          {ID::TREE_SIDES, int32_t{6}},
                                          {ID::TREE_BRANCHES, int32_t{0}},
                                          {ID::LEAF_SEGMENTS, int32_t{1}},
                                          {ID::LEAF_COUNT, int32_t{3}},
                                          {ID::TREE_LENGTH, 50.0f},
                                          {ID::TREE_RADIUS, 4.0f}});
}

// A leaf shape without UVs spanning x and y from 0 to 10, one corner at (9, 9): its planar u
// there is 9 times the single-precision reciprocal of 10 in the older edition, 0.90000004,
// and the quotient 9 / 10 rounded to single precision, 0.9, in the newer one.
TEST(PlanarLeafUVs, AreTheCornerTimesTheReciprocalOfTheExtentInTheOlderEdition)
{
    auto g = tolvo_test::GeneratorWith(SmallTree());
    g->AppendChild(tolvo_test::MakeShape({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {9, 9, 0}}, {{0, 1, 2, 3}}));
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(host::BuildGenerator(*g));
    ASSERT_NE(leaves, nullptr);
    const host::UVWTag* uvw = tolvo_test::UVWOf(*leaves);
    ASSERT_NE(uvw, nullptr);
    ASSERT_EQ(uvw->quads().size(), 4u);
    const TvUVWQuad& q = uvw->quads()[0];
    EXPECT_EQ(q.a.x, 0);
    EXPECT_EQ(q.a.y, 1);
    EXPECT_EQ(q.b.x, 1);
    EXPECT_EQ(q.b.y, 1);
    EXPECT_EQ(q.c.x, 1);
    EXPECT_EQ(q.c.y, 0);
    if (kOlder) {
        EXPECT_EQ(q.d.x, 0.90000004f);
        EXPECT_EQ(q.d.y, 0.099999964f) << "1 - u in single precision";
    } else {
        EXPECT_EQ(q.d.x, 0.9f);
        EXPECT_EQ(q.d.y, 1.0 - static_cast<double>(0.9f)) << "1 - u in double precision";
    }
    for (size_t k = 1; k < 4; ++k) EXPECT_EQ(std::memcmp(&uvw->quads()[k], &q, sizeof q), 0) << "every leaf the same";
}

// The flag word of the request: the older edition builds only when the host's go-ahead, bit
// 0x10, is set, and otherwise answers nothing and leaves nothing behind; the newer edition does
// not ask.
struct FlagCase {
    const char* what;
    uint32_t flags;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.what; }

class BuildRequest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(BuildRequest, BuildsInTheOlderEditionOnlyWithTheGoAhead)
{
    const uint32_t flags = GetParam().flags;
    auto g = tolvo_test::GeneratorWith(With(SmallTree(), {{ID::LEAF_SEGMENTS, int32_t{1}}}));
    const int64_t before = host::LiveNodes();
    const host::Object* result = host::BuildGenerator(*g, flags);
    const bool builds = !kOlder || (flags & TV_HH_FLAG_BUILD) != 0;
    if (builds) {
        ASSERT_NE(result, nullptr);
        EXPECT_NE(tolvo_test::FindWood(result), nullptr);
        EXPECT_NE(tolvo_test::FindLeaves(result), nullptr);
    } else {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(host::LiveNodes(), before) << "the two empty objects are freed again";
        EXPECT_EQ(g->container().Find(ID::TREE_BBOX_MIN), nullptr) << "no box is stored";
    }
    // The version and the copy of the parameters come first, whatever the flags say.
    EXPECT_EQ(g->container().GetString(ID::TREE_VERSION).value_or("").rfind(kOlder ? "Version 1.20" : "Version 2.00", 0), 0u);
    EXPECT_TRUE(host::CallGetDEnabling(*g, ID::LEAF_SCALE_BY_RADIUS)) << "the records hold LEAF_SEGMENTS 1";

    // Asked again with the go-ahead, every edition builds.
    host::SetParameter(*g, ID::LEAF_COUNT, int32_t{2});
    EXPECT_NE(host::BuildGenerator(*g, TV_HH_FLAG_BUILD), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flags, BuildRequest,
                         ::testing::Values(FlagCase{"None", 0}, FlagCase{"OtherLowBits", 0x0F}, FlagCase{"NextBit", 0x20},
                                           FlagCase{"AllButTheGoAhead", ~uint32_t{TV_HH_FLAG_BUILD}},
                                           FlagCase{"GoAhead", TV_HH_FLAG_BUILD},
                                           FlagCase{"GoAheadAndOthers", TV_HH_FLAG_BUILD | 0x01}, FlagCase{"All", ~uint32_t{0}}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(Phong, IsEightyDegreesInTheHostsPrecision)
{
    auto g = tolvo_test::GeneratorWith(SmallTree());
    const host::Object* result = host::BuildGenerator(*g);
    for (const host::PolygonObject* mesh : {tolvo_test::FindWood(result), tolvo_test::FindLeaves(result)}) {
        ASSERT_NE(mesh, nullptr);
        const auto phongs = tolvo_test::PhongsOf(*mesh);
        ASSERT_EQ(phongs.size(), 1u);
        EXPECT_TRUE(phongs[0]->on);
        EXPECT_TRUE(phongs[0]->angle_limit);
        if (kOlder) {
            EXPECT_EQ(phongs[0]->angle, 1.3962634f);
        } else {
            EXPECT_EQ(phongs[0]->angle, 1.3962634015954636);
        }
    }
}

// The stored box is made of the points as the result holds them, compared in the host's
// precision: its corners are exactly the least and greatest coordinates of wood and leaves.
TEST(Box, IsTheExtentOfThePointsAsTheResultHoldsThem)
{
    auto g = tolvo_test::GeneratorWith(With(SmallTree(), {{ID::TREE_JITTER, 0.7f}, {ID::TREE_BEND_X, 0.3f}}));
    const host::Object* result = host::BuildGenerator(*g);
    const host::PolygonObject* wood = tolvo_test::FindWood(result);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(leaves, nullptr);
    TvVector lo = wood->points()[0], hi = lo;
    for (const host::PolygonObject* mesh : {wood, leaves}) {
        for (size_t i = 0; i < mesh->points().size(); ++i) {
            const TvVector& p = mesh->points()[i];
            lo = TvVector{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = TvVector{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    const TvVector stored_lo = g->container().GetVector(ID::TREE_BBOX_MIN, {});
    const TvVector stored_hi = g->container().GetVector(ID::TREE_BBOX_MAX, {});
    EXPECT_EQ(std::memcmp(&stored_lo, &lo, sizeof lo), 0);
    EXPECT_EQ(std::memcmp(&stored_hi, &hi, sizeof hi), 0);
}

} // namespace
