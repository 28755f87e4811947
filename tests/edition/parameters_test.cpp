// The older edition's parameters: what a new object holds, what a build falls back on and
// leaves unclamped, which fields the panel enables, the version text, and that values of the
// newer edition's parameters in a container change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "tests/support/MeshDigest.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"
#include "host/model/PluginObject.h"

namespace {

namespace ID = Otolvo;
using tolvo_test::GeneratorWith;
using tolvo_test::Params;
using tolvo_test::With;

#if TOLVO_EDITION == 120

static_assert(std::is_same_v<TvReal, float>, "the older edition's container holds single-precision reals");

// Of the same type and bit for bit, as the host compares containers.
bool Same(const host::Value& a, const host::Value& b)
{
    host::Container x, y;
    x.Set(1, a);
    y.Set(1, b);
    return x == y;
}

// Every value a new object of the older edition holds, exactly and with its type: the levels
// and the jitter of that edition, every other real the newer edition's value rounded to single
// precision.
const host::Container& OlderDefaults()
{
    static const host::Container defaults = [] {
        host::Container c;
        const std::vector<std::pair<int32_t, host::Value>> values = {
            {ID::TREE_LEVELS, int32_t{5}},
            {ID::TREE_MAX_DEPTH, int32_t{16}},
            {ID::TREE_BRANCHES, int32_t{3}},
            {ID::TREE_BRANCH_ANGLE, 0.73303831f},
            {ID::TREE_BRANCH_TWIST, 0.43633232f},
            {ID::TREE_LENGTH_FACTOR, 0.7f},
            {ID::TREE_RADIUS_FACTOR, 0.8f},
            {ID::TREE_LENGTH, 115.0f},
            {ID::TREE_RADIUS, 10.0f},
            {ID::TREE_MIN_RADIUS, 0.0f},
            {ID::TREE_SIDES, int32_t{16}},
            {ID::TREE_SEGMENTS, int32_t{4}},
            {ID::TREE_BEND_X, 0.06981317f},
            {ID::TREE_BEND_Z, 0.06981317f},
            {ID::TREE_JITTER, 0.5f},
            {ID::LEAF_SIZE, 1.0f},
            {ID::TREE_GRAVITY, 0.04f},
            {ID::LEAF_ALIGN, 0.0f},
            {ID::TREE_CONTINUOUS, true},
            {ID::LEAF_STRETCH, 1.0f},
            {ID::TREE_SHOW_WOOD, true},
            {ID::TREE_SHOW_LEAVES, true},
            {ID::TREE_BARE_LEVELS, int32_t{0}},
            {ID::LEAF_ANGLE, 0.0f},
            {ID::LEAF_ROTATION, 0.0f},
            {ID::LEAF_SEGMENTS, int32_t{0}},
            {ID::LEAF_TWIST, 0.0f},
            {ID::LEAF_COUNT, int32_t{1}},
        };
        for (const auto& [id, value] : values) c.Set(id, value);
        return c;
    }();
    return defaults;
}

TEST(OlderEditionInit, ANewObjectHoldsTheOlderDefaultsAndNothingElse)
{
    const auto object = tolvo_test::NewTolvo();
    const host::Container& held = object->container();
    for (const auto& [id, value] : OlderDefaults().values()) {
        const host::Value* got = held.Find(id);
        ASSERT_NE(got, nullptr) << id;
        EXPECT_TRUE(Same(*got, value)) << id;
    }
    for (const auto& [id, value] : held.values()) {
        EXPECT_NE(OlderDefaults().Find(id), nullptr) << "a new object holds " << id;
        EXPECT_LT(id, 4000) << "the older edition has no parameter " << id;
    }
    EXPECT_TRUE(held == OlderDefaults());
}

// The levels' fallback is the constant 4, whatever the build before used.
class OlderLevelsFallback : public ::testing::TestWithParam<int32_t> {};

TEST_P(OlderLevelsFallback, IsFourAfterABuildWithOtherLevels)
{
    auto before = GeneratorWith(With(tolvo_test::PlainTree(), {{ID::TREE_LEVELS, GetParam()}}));
    ASSERT_NE(host::BuildGenerator(*before), nullptr);
    ASSERT_EQ(Tolvo.TREE_LEVELS, GetParam());

    auto g = tolvo_test::NewTolvo();
    host::RemoveParameter(*g, ID::TREE_LEVELS);
    host::SetParameter(*g, ID::TREE_SIDES, int32_t{4});
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{1});
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LEVELS, 4);
}

INSTANTIATE_TEST_SUITE_P(PreviousLevels, OlderLevelsFallback, ::testing::Values(1, 2, 4, 7));

TEST(OlderFallbacks, AnEmptyContainerBuildsWithTheOlderFallbacks)
{
    auto g = GeneratorWith({{ID::TREE_SIDES, int32_t{4}}, {ID::TREE_BRANCHES, int32_t{1}}, {ID::TREE_SEGMENTS, int32_t{1}}});
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LEVELS, 4);
    EXPECT_EQ(Tolvo.TREE_JITTER, 0.2f) << "not the older Init value 0.5, and not the newer fallback 0.8";
    EXPECT_EQ(Tolvo.TREE_LENGTH, 500.0f);
    EXPECT_EQ(Tolvo.TREE_BRANCH_TWIST, 0.17453292f);
}

// The older edition takes the trunk length as it is, without the newer edition's raise to
// 0.00001: a negative length grows the trunk downward, a shorter one stays that short. The
// trunk alone, two levels of two segments: its tip is at 1.71 times the length.
Params TrunkOfLength(float length)
{
    return With(tolvo_test::PlainTree(), {{ID::TREE_LENGTH, length},
                                          {ID::TREE_SIDES, int32_t{6}},
                                          {ID::TREE_LEVELS, int32_t{2}},
                                          {ID::TREE_SEGMENTS, int32_t{2}},
                                          {ID::TREE_BRANCHES, int32_t{0}}});
}

class OlderTrunkLength : public ::testing::TestWithParam<float> {};

TEST_P(OlderTrunkLength, IsBuiltAsItIs)
{
    const float length = GetParam();
    auto g = GeneratorWith(TrunkOfLength(length));
    const host::PolygonObject* wood = tolvo_test::FindWood(host::BuildGenerator(*g));
    EXPECT_EQ(Tolvo.TREE_LENGTH, length);
    ASSERT_NE(wood, nullptr);
    const TvVector tip = wood->points()[wood->points().size() - 1];
    EXPECT_NEAR(tip.y, length * 1.71, std::fabs(length) * 1e-5);
}

std::string LengthName(const ::testing::TestParamInfo<float>& info)
{
    static const char* const names[] = {"Negative", "BelowTheNewerMinimum", "TheNewerMinimum", "Ordinary"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Lengths, OlderTrunkLength, ::testing::Values(-5.0f, 0.000001f, 0.00001f, 100.0f), LengthName);

TEST(OlderTrunkLength, ZeroGrowsNothingAboveTheBaseRing)
{
    auto g = GeneratorWith(TrunkOfLength(0.0f));
    const host::Object* result = host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LENGTH, 0.0f);
    const host::PolygonObject* wood = tolvo_test::FindWood(result);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(leaves, nullptr) << "the tip leaf still grows, at the base";
    EXPECT_EQ(wood->points().size(), 6u);
    EXPECT_EQ(wood->polygons().size(), 0u);
    for (size_t i = 0; i < wood->points().size(); ++i) EXPECT_EQ(wood->points()[i].y, 0.0f);
    EXPECT_EQ(leaves->points()[0].y, 0.0f);
}

struct EnablingCase {
    const char* what;
    bool continuous;
    int32_t leaf_segments;
    int32_t id;
    bool enabled;
};

void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.what; }

class OlderEnabling : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(OlderEnabling, FollowsTheLastBuild)
{
    const EnablingCase& c = GetParam();
    auto g = GeneratorWith(
        With(tolvo_test::PlainTree(),
             {{ID::TREE_LEVELS, int32_t{1}}, {ID::TREE_CONTINUOUS, c.continuous}, {ID::LEAF_SEGMENTS, c.leaf_segments}}));
    host::BuildGenerator(*g);
    EXPECT_EQ(host::CallGetDEnabling(*g, c.id), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, OlderEnabling,
    ::testing::Values(EnablingCase{"LeafAngleWithoutLeafySegments", true, 0, ID::LEAF_ANGLE, true},
                      EnablingCase{"LeafTwistWithoutLeafySegments", true, 0, ID::LEAF_TWIST, true},
                      EnablingCase{"LeafAngleWithLeafySegments", true, 2, ID::LEAF_ANGLE, true},
                      EnablingCase{"ScaleByRadiusWithoutLeafySegments", true, 0, ID::LEAF_SCALE_BY_RADIUS, false},
                      EnablingCase{"ScaleByRadiusWithLeafySegments", true, 2, ID::LEAF_SCALE_BY_RADIUS, true},
                      EnablingCase{"ScaleByRadiusWithNegativeLeafySegments", true, -1, ID::LEAF_SCALE_BY_RADIUS, true},
                      EnablingCase{"MaxDepthContinuous", true, 0, ID::TREE_MAX_DEPTH, true},
                      EnablingCase{"MaxDepthNotContinuous", false, 0, ID::TREE_MAX_DEPTH, false},
                      EnablingCase{"BareLevelsNotContinuous", false, 0, ID::TREE_BARE_LEVELS, false},
                      EnablingCase{"RootBareLevelsIdHasNothingToFollow", false, 0, 4014, true},
                      EnablingCase{"RootMaxDepthIdHasNothingToFollow", false, 0, 4015, true}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(OlderVersion, EveryBuildWritesVersion120)
{
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, ID::TREE_LEVELS, int32_t{1});
    host::SetParameter(*g, ID::TREE_VERSION, std::string("Version 2.00 <elsewhere>"));
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    EXPECT_EQ(g->container().GetString(ID::TREE_VERSION), "Version 1.20");
}

// A container may hold values under the newer edition's IDs (a script, a scene put together by
// hand): the older edition reads none of them, so no root grows, no branch or leaf is dropped
// and no length, angle or turn varies.
TEST(OlderEditionContainer, ValuesOfTheNewerParametersChangeNothing)
{
    const Params tree = {{ID::TREE_LEVELS, int32_t{3}},   {ID::TREE_SEGMENTS, int32_t{2}}, {ID::TREE_SIDES, int32_t{6}},
                         {ID::LEAF_SEGMENTS, int32_t{2}}, {ID::LEAF_COUNT, int32_t{3}},    {ID::LEAF_ANGLE, 0.3f}};
    auto plain = tolvo_test::InitGeneratorWith(tree);
    const uint64_t expected = tolvo_test::Digest(host::BuildGenerator(*plain));
    ASSERT_NE(expected, tolvo_test::Digest(nullptr));

    const auto& newer = tolvo_test::TolvoDescription().other_editions;
    ASSERT_FALSE(newer.empty()) << "the description gives the newer edition's parameters";
    for (const host::Parameter& p : newer) {
        SCOPED_TRACE(p.name);
        host::Value value = 0.9f;
        if (p.type == host::ValueType::Bool) value = true;
        if (p.type == host::ValueType::Long) value = int32_t{3};
        auto g = tolvo_test::InitGeneratorWith(With(tree, {{p.id, value}}));
        EXPECT_EQ(tolvo_test::Digest(host::BuildGenerator(*g)), expected);
    }
}

#endif

} // namespace
