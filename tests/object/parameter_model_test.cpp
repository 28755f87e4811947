// The generator object's parameters: what Init writes, what a build copies into the records
// (fallbacks, clamps, limits, conversions), the enabling rules, the persisted label and the
// messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "source/object/CTolvoPlugin.h"
#include "tests/support/InProcess.h"
#include "tests/support/MeshDigest.h"
#include "tests/support/Trees.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"
#include "host/model/HyperFile.h"
#include "host/table/Handles.h"

namespace {

using host::Value;
namespace ID = Otolvo;

// The two ends of int32_t, used where a product or a negation of a parameter could leave 32 bits.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Makes the text of a value for failure messages. With 17 digits two different doubles never look
// the same, and the type name at the end tells an integer 1 from a real 1.
std::string Show(const Value& v)
{
    std::ostringstream out;
    out.precision(17);
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // The choice is made at compile time because a branch such as the one reading x.x
            // would not compile for the other types. Flags need a branch of their own, or they
            // would print as 1 and 0.
            if constexpr (std::is_same_v<T, TvVector>) out << "(" << x.x << ", " << x.y << ", " << x.z << ")";
            else if constexpr (std::is_same_v<T, std::string>) out << '"' << x << '"';
            else if constexpr (std::is_same_v<T, bool>) out << (x ? "true" : "false");
            else out << x;
        },
        v);
    return out.str() + " (" + host::TypeName(host::TypeOf(v)) + ")";
}

// Bit for bit and of the same type, as the host compares containers.
bool SameValue(const Value& a, const Value& b)
{
    // Both values go under the same ID in otherwise empty containers, so the containers' own
    // comparison decides and this test has no second notion of equality.
    host::Container x, y;
    x.Set(1, a);
    y.Set(1, b);
    return x == y;
}

// The value a record holds after the copy of `v`: flags as 0/1, longs as they are, reals
// rounded to single precision.
double InRecord(const Value& v)
{
    // The value must be a flag, an integer or a real; for a vector or string the last std::get
    // throws. A real such as 0.7 comes back as the double that equals the float nearest to 0.7.
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* l = std::get_if<int32_t>(&v)) return *l;
    return static_cast<float>(std::get<TvReal>(v));
}

// One parameter: the value Init writes (none: not written), where the build copies it and what
// the record holds when the container lacks it (none: the levels of the previous build).
struct Param {
    int32_t id;
    const char* name;
    // Empty for LEAF_SCALE_BY_RADIUS, which Init leaves out although the build copies it.
    std::optional<Value> init;
    // Reads the global record when it is called, not when the table is made, so it shows what the
    // latest build left. Floats and 32-bit integers both fit a double exactly, so results can be
    // compared with ==.
    std::function<double()> record;
    // Given as the record holds it, that is rounded to single precision and with the sign already
    // inverted for a negated parameter.
    std::optional<double> fallback;
    bool negated = false; // the record holds the parameter with its sign inverted
};

// Rounds a decimal constant to single precision, as the copy does; without it 0.71 would not equal
// the float the record holds.
double F(double v) { return static_cast<float>(v); }

// The table the tests of Init, the copies and the description share. A fallback is often not the
// Init value: TREE_LENGTH starts at 115 but reads as 500 when the container lacks it. The editions
// differ in rows as well as in values, and TREE_JITTER lies in another record in edition 1.20, so
// a changed parameter may need a change on both sides of the conditions.
const std::vector<Param>& Params()
{
    static const std::vector<Param> params = {
#if TOLVO_EDITION == 120
        {ID::TREE_LEVELS, "TREE_LEVELS", int32_t{5}, [] { return Tolvo.TREE_LEVELS; }, 4},
#else
        {ID::TREE_LEVELS, "TREE_LEVELS", int32_t{4}, [] { return Tolvo.TREE_LEVELS; }, std::nullopt},
#endif
        {ID::TREE_MAX_DEPTH, "TREE_MAX_DEPTH", int32_t{16}, [] { return Tolvo.TREE_MAX_DEPTH; }, 16},
        {ID::TREE_BRANCHES, "TREE_BRANCHES", int32_t{3}, [] { return Tolvo.TREE_BRANCHES; }, 3},
        {ID::TREE_BRANCH_ANGLE, "TREE_BRANCH_ANGLE", TvReal(0.7330382858376184), [] { return Tolvo.TREE_BRANCH_ANGLE; },
         F(0.5759586531581287)},
        {ID::TREE_BRANCH_TWIST, "TREE_BRANCH_TWIST", TvReal(0.4363323129985824), [] { return Tolvo.TREE_BRANCH_TWIST; },
         F(0.17453292519943295)},
        {ID::TREE_LENGTH_FACTOR, "TREE_LENGTH_FACTOR", TvReal(0.7), [] { return Tolvo.TREE_LENGTH_FACTOR; }, F(0.71)},
        {ID::TREE_RADIUS_FACTOR, "TREE_RADIUS_FACTOR", TvReal(0.8), [] { return Tolvo.TREE_RADIUS_FACTOR; }, F(0.64)},
        {ID::TREE_LENGTH, "TREE_LENGTH", TvReal(115), [] { return Tolvo.TREE_LENGTH; }, 500},
        {ID::TREE_RADIUS, "TREE_RADIUS", TvReal(10), [] { return Tolvo.TREE_RADIUS; }, 45},
        {ID::TREE_MIN_RADIUS, "TREE_MIN_RADIUS", TvReal(0), [] { return Tolvo.TREE_MIN_RADIUS; }, 0},
        {ID::TREE_SIDES, "TREE_SIDES", int32_t{16}, [] { return Tolvo.TREE_SIDES; }, 16},
        {ID::TREE_SEGMENTS, "TREE_SEGMENTS", int32_t{4}, [] { return Tolvo.TREE_SEGMENTS; }, 4},
        {ID::TREE_BEND_X, "TREE_BEND_X", TvReal(0.06981317007977318), [] { return Tolvo.TREE_BEND_X; }, F(0.06981317007977318)},
        {ID::TREE_BEND_Z, "TREE_BEND_Z", TvReal(0.06981317007977318), [] { return Tolvo.TREE_BEND_Z; }, F(0.06981317007977318)},
#if TOLVO_EDITION == 120
        {ID::TREE_JITTER, "TREE_JITTER", TvReal(0.5), [] { return Tolvo.TREE_JITTER; }, F(0.2)},
#else
        {ID::TREE_JITTER, "TREE_JITTER", TvReal(0.25), [] { return Loose.TREE_JITTER; }, F(0.8)},
#endif
        {ID::LEAF_SIZE, "LEAF_SIZE", TvReal(1), [] { return Tolvo.LEAF_SIZE; }, 1},
        {ID::TREE_GRAVITY, "TREE_GRAVITY", TvReal(0.04), [] { return Tolvo.TREE_GRAVITY; }, F(0.04)},
        {ID::LEAF_ALIGN, "LEAF_ALIGN", TvReal(0), [] { return Tolvo.LEAF_ALIGN; }, 0},
        {ID::TREE_CONTINUOUS, "TREE_CONTINUOUS", true, [] { return Tolvo.TREE_CONTINUOUS; }, 1},
        {ID::LEAF_STRETCH, "LEAF_STRETCH", TvReal(1), [] { return Tolvo.LEAF_STRETCH; }, 1},
        {ID::TREE_SHOW_WOOD, "TREE_SHOW_WOOD", true, [] { return Tolvo.TREE_SHOW_WOOD; }, 1},
        {ID::TREE_SHOW_LEAVES, "TREE_SHOW_LEAVES", true, [] { return Tolvo.TREE_SHOW_LEAVES; }, 1},
        {ID::TREE_BARE_LEVELS, "TREE_BARE_LEVELS", int32_t{0}, [] { return Tolvo.TREE_BARE_LEVELS; }, 0},
        {ID::LEAF_ANGLE, "LEAF_ANGLE", TvReal(0), [] { return Tolvo.LEAF_ANGLE; }, 0},
        {ID::LEAF_ROTATION, "LEAF_ROTATION", TvReal(0), [] { return Tolvo.LEAF_ROTATION; }, 0},
        {ID::LEAF_SEGMENTS, "LEAF_SEGMENTS", int32_t{0}, [] { return Tolvo.LEAF_SEGMENTS; }, 0},
        {ID::LEAF_TWIST, "LEAF_TWIST", TvReal(0), [] { return Tolvo.LEAF_TWIST; }, 0},
        {ID::LEAF_SCALE_BY_RADIUS, "LEAF_SCALE_BY_RADIUS", std::nullopt, [] { return Tolvo.LEAF_SCALE_BY_RADIUS; }, 0},
        {ID::LEAF_COUNT, "LEAF_COUNT", int32_t{1}, [] { return Tolvo.LEAF_COUNT; }, 1},
#if TOLVO_EDITION != 120
        {ID::ROOT_LENGTH, "ROOT_LENGTH", TvReal(59), [] { return TolvoRoots.ROOT_LENGTH; }, 500},
        {ID::ROOT_RADIUS, "ROOT_RADIUS", TvReal(10), [] { return TolvoRoots.ROOT_RADIUS; }, 45},
        {ID::ROOT_LEVELS, "ROOT_LEVELS", int32_t{4}, [] { return TolvoRoots.ROOT_LEVELS; }, 4},
        {ID::ROOT_BRANCHES, "ROOT_BRANCHES", int32_t{5}, [] { return TolvoRoots.ROOT_BRANCHES; }, 3},
        {ID::ROOT_BRANCH_ANGLE, "ROOT_BRANCH_ANGLE", TvReal(0.6108652381980153), [] { return TolvoRoots.ROOT_BRANCH_ANGLE; },
         F(0.5759586531581287)},
        {ID::ROOT_TWIST, "ROOT_TWIST", TvReal(0), [] { return TolvoRoots.ROOT_TWIST; }, F(0.17453292519943295)},
        {ID::ROOT_LENGTH_FACTOR, "ROOT_LENGTH_FACTOR", TvReal(0.73), [] { return TolvoRoots.ROOT_LENGTH_FACTOR; }, F(0.71)},
        {ID::ROOT_RADIUS_FACTOR, "ROOT_RADIUS_FACTOR", TvReal(1), [] { return TolvoRoots.ROOT_RADIUS_FACTOR; }, F(0.64)},
        {ID::ROOT_SPREAD_ANGLE, "ROOT_SPREAD_ANGLE", TvReal(1.48352986419518), [] { return TolvoRoots.ROOT_SPREAD_ANGLE; },
         F(0.5759586531581287)},
        {ID::ROOT_SEGMENTS, "ROOT_SEGMENTS", int32_t{7}, [] { return TolvoRoots.ROOT_SEGMENTS; }, 4},
        {ID::ROOT_BEND_X, "ROOT_BEND_X", TvReal(0), [] { return TolvoRoots.ROOT_BEND_X; }, F(0.06981317007977318)},
        {ID::ROOT_BEND_Z, "ROOT_BEND_Z", TvReal(0), [] { return TolvoRoots.ROOT_BEND_Z; }, F(0.06981317007977318)},
        {ID::ROOT_GRAVITY, "ROOT_GRAVITY", TvReal(0.04), [] { return TolvoRoots.ROOT_GRAVITY; }, F(-0.04), true},
        {ID::ROOT_JITTER, "ROOT_JITTER", TvReal(0.15), [] { return Loose.ROOT_JITTER; }, 0},
        {ID::ROOT_BARE_LEVELS, "ROOT_BARE_LEVELS", int32_t{0}, [] { return TolvoRoots.ROOT_BARE_LEVELS; }, 0},
        {ID::ROOT_MAX_DEPTH, "ROOT_MAX_DEPTH", int32_t{16}, [] { return TolvoRoots.ROOT_MAX_DEPTH; }, 16},
        {ID::ROOT_MIN_RADIUS, "ROOT_MIN_RADIUS", TvReal(0), [] { return TolvoRoots.ROOT_MIN_RADIUS; }, 0},
        {ID::ROOT_CONTINUOUS, "ROOT_CONTINUOUS", false, [] { return TolvoRoots.ROOT_CONTINUOUS; }, 1},
        {ID::ROOT_OFFSET, "ROOT_OFFSET", TvReal(0), [] { return TolvoRoots.ROOT_OFFSET; }, 0},
        {ID::ROOT_ENABLE, "ROOT_ENABLE", false, [] { return TolvoRoots.ROOT_ENABLE; }, 0},
        {ID::TREE_RND_LENGTH, "TREE_RND_LENGTH", TvReal(0.1), [] { return Loose.TREE_RND_LENGTH; }, 0},
        {ID::TREE_RND_ANGLE, "TREE_RND_ANGLE", TvReal(0.02), [] { return Loose.TREE_RND_ANGLE; }, 0},
        {ID::TREE_RND_TWIST, "TREE_RND_TWIST", TvReal(0.02), [] { return Loose.TREE_RND_TWIST; }, 0},
        {ID::TREE_RND_DROP, "TREE_RND_DROP", TvReal(0), [] { return Loose.TREE_RND_DROP; }, 0},
        {ID::LEAF_RND_ANGLE, "LEAF_RND_ANGLE", TvReal(0.1), [] { return Loose.LEAF_RND_ANGLE; }, 0},
        {ID::LEAF_RND_ROTATION, "LEAF_RND_ROTATION", TvReal(0.1), [] { return Loose.LEAF_RND_ROTATION; }, 0},
        {ID::LEAF_RND_DROP, "LEAF_RND_DROP", TvReal(0), [] { return Loose.LEAF_RND_DROP; }, 0},
        {ID::LEAF_RND_TWIST, "LEAF_RND_TWIST", TvReal(0.1), [] { return Loose.LEAF_RND_TWIST; }, 0},
        {ID::ROOT_RND_LENGTH, "ROOT_RND_LENGTH", TvReal(0.1), [] { return Loose.ROOT_RND_LENGTH; }, 0},
        {ID::ROOT_RND_ANGLE, "ROOT_RND_ANGLE", TvReal(0.02), [] { return Loose.ROOT_RND_ANGLE; }, 0},
        {ID::ROOT_RND_TWIST, "ROOT_RND_TWIST", TvReal(0.02), [] { return Loose.ROOT_RND_TWIST; }, 0},
        {ID::ROOT_RND_DROP, "ROOT_RND_DROP", TvReal(0), [] { return Loose.ROOT_RND_DROP; }, 0},
        {ID::TREE_SEED, "TREE_SEED", int32_t{0}, [] { return Loose.TREE_SEED; }, 0},
        {ID::TREE_COLLAR, "TREE_COLLAR", TvReal(0), [] { return Loose.TREE_COLLAR; }, 0},
        {ID::TREE_COLLAR_LENGTH, "TREE_COLLAR_LENGTH", TvReal(2), [] { return Loose.TREE_COLLAR_LENGTH; }, 2},
        {ID::TREE_FLARE, "TREE_FLARE", TvReal(0), [] { return Loose.TREE_FLARE; }, 0},
        {ID::TREE_FLARE_HEIGHT, "TREE_FLARE_HEIGHT", TvReal(40), [] { return Loose.TREE_FLARE_HEIGHT; }, 40},
        {ID::TREE_FLARE_LOBES, "TREE_FLARE_LOBES", int32_t{0}, [] { return Loose.TREE_FLARE_LOBES; }, 0},
#endif
    };
    return params;
}

#if TOLVO_EDITION != 120
// Tells the root and randomness parameters by their ID range alone, 4000 up to 4999; the test that
// removes them and the one that checks the rest both rest on it.
bool IsRootOrRandomness(int32_t id) { return id >= 4000 && id < 5000; }
#endif

// What the record holds after a build from Init values. A parameter that Init does not write
// arrives as its fallback, so each row without an Init value must have a fallback. For the negated
// ROOT_GRAVITY an Init value of 0.04 becomes the float -0.04.
double InitInRecord(const Param& p)
{
    if (!p.init) return *p.fallback;
    return (p.negated ? -1 : 1) * InRecord(*p.init);
}

// A small, quick tree on top of the Init values: the trunk alone, no roots.
void MakeQuick(host::Object& g)
{
    // With no branches the cost stays small whatever else a test sets. A test that needs other
    // levels, segments or branches must set them after this call, or they are overwritten.
    host::SetParameter(g, ID::TREE_BRANCHES, int32_t{0});
    host::SetParameter(g, ID::TREE_LEVELS, int32_t{2});
    host::SetParameter(g, ID::TREE_SEGMENTS, int32_t{2});
}

// Builds once so that the records hold `levels` as the previous build's ID::TREE_LEVELS.
void BuildWithLevels(int32_t levels)
{
    // The object goes away at the end, but the records are global and keep the levels for the next
    // build. With two segments, levels up to 800 pass the limit unchanged; a larger number would
    // fail the check below. That ASSERT leaves only this helper, not the calling test.
    auto g = tolvo_test::NewTolvo();
    MakeQuick(*g);
    host::SetParameter(*g, ID::TREE_LEVELS, levels);
    host::BuildGenerator(*g);
    ASSERT_EQ(Tolvo.TREE_LEVELS, levels);
}

TEST(Init, WritesExactlyTheInitValuesOfEveryParameter)
{
    auto g = tolvo_test::NewTolvo();
    ASSERT_NE(g, nullptr);
    host::Container expected;
    // A parameter without an Init value stays out of the expected container, so finding it in the
    // object is reported as unexpected.
    for (const Param& p : Params())
        if (p.init) expected.Set(p.id, *p.init);

    const host::Container& got = g->container();
    // The two loops look from either side, for missing or wrong values and then for surplus ones,
    // so a failure names the ID. The comparison of the whole containers after them could say only
    // that something differs.
    for (const auto& [id, value] : expected.values()) {
        const Value* v = got.Find(id);
        if (v == nullptr) ADD_FAILURE() << id << " is missing";
        else if (!SameValue(*v, value)) ADD_FAILURE() << id << ": " << Show(*v) << ", expected " << Show(value);
    }
    for (const auto& [id, value] : got.values())
        if (expected.Find(id) == nullptr) ADD_FAILURE() << "unexpected " << id << " = " << Show(value);
    EXPECT_TRUE(got == expected); // bit for bit
    // 1027 is the ID the enabling cases below call ScaleByRadius; the build knows it, but Init
    // must not write it.
    for (int32_t id : {1027, 999, 3000, 3001}) EXPECT_EQ(got.Find(id), nullptr) << id;
}

TEST(Copy, AnInitContainerArrivesInTheRecordsAsSinglePrecisionValues)
{
    auto g = tolvo_test::NewTolvo();
    host::BuildGenerator(*g);
    // Exact comparison is right here, since both sides were rounded to single precision in the
    // same way.
    for (const Param& p : Params()) EXPECT_EQ(p.record(), InitInRecord(p)) << p.name;
}

TEST(Copy, AnEmptyContainerBuildsWithEveryFallback)
{
    // Gives the levels a known value first. Where they have no fallback of their own they keep
    // those of the previous build, and this makes that 2, the number value_or puts in below.
    BuildWithLevels(2);
    auto g = tolvo_test::NewTolvo();
    g->container().Clear();
    host::BuildGenerator(*g);
    for (const Param& p : Params()) EXPECT_EQ(p.record(), p.fallback.value_or(2)) << p.name;
}

#if TOLVO_EDITION != 120
TEST(Copy, AContainerWithoutRootsOrRandomnessBuildsWithTheirFallbacks)
{
    auto g = tolvo_test::NewTolvo();
    for (const Param& p : Params())
        if (IsRootOrRandomness(p.id)) host::RemoveParameter(*g, p.id);
    // Records that hold something else first, so that every fallback shows.
    TolvoRoots.ROOT_ENABLE = 1;
    TolvoRoots.ROOT_CONTINUOUS = 0;
    host::BuildGenerator(*g);

    EXPECT_EQ(TolvoRoots.ROOT_ENABLE, 0);
    EXPECT_EQ(TolvoRoots.ROOT_CONTINUOUS, 1);
    for (const Param& p : Params()) {
        // Parameters outside the range must still arrive with their Init values, so a missing root
        // value does not drag others to their fallbacks.
        if (IsRootOrRandomness(p.id)) EXPECT_EQ(p.record(), *p.fallback) << p.name;
        else EXPECT_EQ(p.record(), InitInRecord(p)) << p.name;
    }
    // Reads the randomness fields directly and not through the table, so a table row that named
    // the wrong field could not hide a value left over in a record.
    for (float rnd : {Loose.TREE_RND_LENGTH, Loose.TREE_RND_ANGLE, Loose.TREE_RND_TWIST, Loose.TREE_RND_DROP,
                      Loose.LEAF_RND_ANGLE, Loose.LEAF_RND_ROTATION, Loose.LEAF_RND_DROP, Loose.LEAF_RND_TWIST,
                      Loose.ROOT_RND_LENGTH, Loose.ROOT_RND_ANGLE, Loose.ROOT_RND_TWIST, Loose.ROOT_RND_DROP})
        EXPECT_EQ(rnd, 0.0f);
}

TEST(Copy, JitterWithoutAValueIsPointEightForTheTreeAndZeroForTheRoots)
{
    auto g = tolvo_test::NewTolvo();
    host::RemoveParameter(*g, ID::TREE_JITTER);
    host::RemoveParameter(*g, ID::ROOT_JITTER);
    host::BuildGenerator(*g);
    // The tree's fallback is neither its Init value of 0.25 nor zero, so each of the three
    // possible sources would show as a different number.
    EXPECT_EQ(Loose.TREE_JITTER, 0.8f);
    EXPECT_EQ(Loose.ROOT_JITTER, 0.0f);
}

TEST(Copy, LevelsWithoutAValueAreThoseOfThePreviousBuild)
{
    // Init writes 4 levels in this edition, and 4 is not among these, so neither Init's value nor
    // a fixed fallback of 4 could pass. The 0 shows that a previous build without levels counts as
    // a value too and is not replaced.
    for (int32_t levels : {3, 1, 0}) {
        BuildWithLevels(levels);
        auto g = tolvo_test::NewTolvo();
        // NewTolvo has already written the levels, so they have to be taken out again for the
        // record's old value to show.
        host::RemoveParameter(*g, ID::TREE_LEVELS);
        host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
        host::BuildGenerator(*g);
        EXPECT_EQ(Tolvo.TREE_LEVELS, levels);
    }
}

TEST(Copy, RootGravityArrivesWithItsSignInverted)
{
    // Covers both signs and zero. Inverting zero gives -0, which compares equal to 0, so the last
    // case does not depend on the sign of the zero.
    for (TvReal gravity : {0.04, -0.3, 0.0}) {
        auto g = tolvo_test::NewTolvo();
        host::SetParameter(*g, ID::ROOT_GRAVITY, gravity);
        host::BuildGenerator(*g);
        EXPECT_EQ(TolvoRoots.ROOT_GRAVITY, -static_cast<float>(gravity)) << gravity;
    }
}
#else
TEST(Copy, LevelsWithoutAValueAreFourWhateverThePreviousBuildHad)
{
    // 7 is neither the fallback of 4 nor this edition's Init value of 5, so a 4 in the record can
    // only come from the fallback.
    BuildWithLevels(7);
    auto g = tolvo_test::NewTolvo();
    host::RemoveParameter(*g, ID::TREE_LEVELS);
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LEVELS, 4);
}

TEST(Copy, LengthIsTakenAsItIs)
{
    auto g = tolvo_test::NewTolvo();
    // A length of zero reaches the record unchanged in this edition; the others raise it to
    // 0.00001, as the LengthClamp cases show.
    host::SetParameter(*g, ID::TREE_LENGTH, TvReal(0));
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LENGTH, 0.0f);
}
#endif

#if TOLVO_EDITION != 120
// A length below 0.00001 is raised to it; the root length likewise.
struct LengthCase {
    double given;
    float expected;
};

// GoogleTest finds this by argument lookup and prints the given length in place of the raw bytes
// of the case.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.given; }

class LengthClamp : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthClamp, RaisesLengthsBelowTheSmallestToIt)
{
    const LengthCase c = GetParam();
    auto g = tolvo_test::NewTolvo();
    MakeQuick(*g);
    host::SetParameter(*g, ID::TREE_LENGTH, TvReal(c.given));
    // The root length gets the same value, and the roots stay disabled as Init left them: the copy
    // into the root record does not wait for ROOT_ENABLE.
    host::SetParameter(*g, ID::ROOT_LENGTH, TvReal(c.given));
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LENGTH, c.expected);
    EXPECT_EQ(TolvoRoots.ROOT_LENGTH, c.expected);
}

// The limit as the record holds it, rounded to single precision; the double 0.00001 would not
// compare equal to the float.
const float kSmallest = static_cast<float>(0.00001);
// The cases lie on both sides of the limit and on it. -1e300 is far outside the float range and
// must still end at the smallest length, while 0.5 and 115 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Lengths, LengthClamp,
                         ::testing::Values(LengthCase{0, kSmallest}, LengthCase{-5, kSmallest}, LengthCase{-1e300, kSmallest},
                                           LengthCase{1e-9, kSmallest}, LengthCase{0.00001, kSmallest}, LengthCase{0.5, 0.5f},
                                           LengthCase{115, 115.0f}));
#endif

// Values of another type under a known ID: numbers convert among one another, a vector or
// a string reads as the fallback, and no build fails to cope.
struct WrongTypeCase {
    // Also becomes the name of the test, so it must be unique in the list and made of letters and
    // digits.
    const char* what;
    int32_t id;
    Value value;
    std::function<double()> record;
    double expected;
};

void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.what; }

class WrongType : public ::testing::TestWithParam<WrongTypeCase> {};

TEST_P(WrongType, ConvertsNumbersAndTakesTheFallbackForAnythingElse)
{
    const WrongTypeCase& c = GetParam();
    // The order matters. This build sets the levels the next one may fall back on, MakeQuick then
    // writes levels of its own, and these are removed before the value under test goes in. So a
    // case about the levels sees only its own value, and any other case builds with the fallback.
    BuildWithLevels(3);
    auto g = tolvo_test::NewTolvo();
    MakeQuick(*g);
    host::RemoveParameter(*g, ID::TREE_LEVELS);
    host::SetParameter(*g, c.id, c.value);
    host::BuildGenerator(*g);
    EXPECT_EQ(c.record(), c.expected);
}

// Like the readers in the table, these look at the record when called, after the build of the case
// has run.
auto Levels = [] { return double(Tolvo.TREE_LEVELS); };
// What a vector or string under TREE_LEVELS reads as after a build with 3 levels.
constexpr double kLevelsFallback = TOLVO_EDITION == 120 ? 4 : 3;
auto Length = [] { return double(Tolvo.TREE_LENGTH); };
auto Continuous = [] { return double(Tolvo.TREE_CONTINUOUS); };
auto Sides = [] { return double(Tolvo.TREE_SIDES); };
auto Count = [] { return double(Tolvo.LEAF_COUNT); };

// Reals are cut toward zero for integers, so 2.9 gives 2 and -0.9 gives 0, and NaN gives 0. A huge
// real must arrive as a large number of the same sign: 1e30 levels then end at 800 and 1e12 sides
// at 64, while -1e12 sides end at 0. Strings are not parsed, so "50" as a length reads as the
// fallback of 500. For a flag any nonzero number counts as set, even 0.25.
INSTANTIATE_TEST_SUITE_P(
    Values, WrongType,
    ::testing::Values(
        WrongTypeCase{"LevelsVector", ID::TREE_LEVELS, TvVector{1, 2, 3}, Levels, kLevelsFallback},
        WrongTypeCase{"LevelsString", ID::TREE_LEVELS, std::string("7"), Levels, kLevelsFallback},
        WrongTypeCase{"LevelsReal", ID::TREE_LEVELS, TvReal(2.9), Levels, 2},
        WrongTypeCase{"LevelsNegativeReal", ID::TREE_LEVELS, TvReal(-0.9), Levels, 0},
        WrongTypeCase{"LevelsNaN", ID::TREE_LEVELS, TvReal(kNaN), Levels, 0},
        WrongTypeCase{"LevelsHugeReal", ID::TREE_LEVELS, TvReal(1e30), Levels, 800}, // 1600 / 2 segments
        WrongTypeCase{"LevelsBool", ID::TREE_LEVELS, true, Levels, 1},
        WrongTypeCase{"LengthString", ID::TREE_LENGTH, std::string("50"), Length, 500},
        WrongTypeCase{"LengthVector", ID::TREE_LENGTH, TvVector{50, 50, 50}, Length, 500},
        WrongTypeCase{"LengthLong", ID::TREE_LENGTH, int32_t{50}, Length, 50},
        WrongTypeCase{"LengthBool", ID::TREE_LENGTH, true, Length, 1},
        WrongTypeCase{"ContinuousVector", ID::TREE_CONTINUOUS, TvVector{0, 0, 0}, Continuous, 1},
        WrongTypeCase{"ContinuousString", ID::TREE_CONTINUOUS, std::string(""), Continuous, 1},
        WrongTypeCase{"ContinuousLongZero", ID::TREE_CONTINUOUS, int32_t{0}, Continuous, 0},
        WrongTypeCase{"ContinuousLongFive", ID::TREE_CONTINUOUS, int32_t{5}, Continuous, 1},
        WrongTypeCase{"ContinuousReal", ID::TREE_CONTINUOUS, TvReal(0.25), Continuous, 1},
        WrongTypeCase{"SidesHugeReal", ID::TREE_SIDES, TvReal(1e12), Sides, 64},
        WrongTypeCase{"SidesHugeNegativeReal", ID::TREE_SIDES, TvReal(-1e12), Sides, 0},
        WrongTypeCase{"CountString", ID::LEAF_COUNT, std::string("many"), Count, 1}
#if TOLVO_EDITION != 120
        ,
        WrongTypeCase{"RootEnableLong", ID::ROOT_ENABLE, int32_t{7}, [] { return double(TolvoRoots.ROOT_ENABLE); }, 1},
        WrongTypeCase{"RootGravityString", ID::ROOT_GRAVITY, std::string("down"), [] { return double(TolvoRoots.ROOT_GRAVITY); },
                      F(-0.04)},
        WrongTypeCase{"JitterVector", ID::TREE_JITTER, TvVector{1, 1, 1}, [] { return double(Loose.TREE_JITTER); }, F(0.8)}
#endif
        ),
    [](const auto& test) { return std::string(test.param.what); });

// Reals that are no finite number must not make the build read or write out of bounds, whatever
// tree they make.
TEST(Copy, RealsThatAreNoFiniteNumberBuildWithoutHarm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const int32_t ids[] = {ID::TREE_LENGTH,       ID::TREE_RADIUS,     ID::TREE_LENGTH_FACTOR, ID::TREE_RADIUS_FACTOR,
                           ID::TREE_BRANCH_ANGLE, ID::TREE_BEND_X,     ID::TREE_GRAVITY,       ID::LEAF_SIZE,
                           ID::LEAF_ALIGN,        ID::TREE_MIN_RADIUS, ID::TREE_JITTER};
    // Each value is tried under each ID with a fresh object, so two bad values meet only where the
    // root length is set as well. Nothing is expected of the tree itself: the test passes when
    // every build returns.
    for (int32_t id : ids) {
        for (double v : {kNaN, inf, -inf, 1e300}) {
            auto g = tolvo_test::NewTolvo();
            MakeQuick(*g);
            // Raises the branches from the none of MakeQuick and gives the leaves segments, so
            // that the bad value also reaches the code for branches and leaves. It must come after
            // MakeQuick.
            host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{2});
            host::SetParameter(*g, ID::LEAF_SEGMENTS, int32_t{2});
            host::SetParameter(*g, id, TvReal(v));
#if TOLVO_EDITION != 120
            // Roots are off by default, so they are enabled with a small shape of their own, and
            // their length takes the same bad value.
            host::SetParameter(*g, ID::ROOT_ENABLE, true);
            host::SetParameter(*g, ID::ROOT_BRANCHES, int32_t{2});
            host::SetParameter(*g, ID::ROOT_LEVELS, int32_t{2});
            host::SetParameter(*g, ID::ROOT_LENGTH, TvReal(v));
#endif
            host::BuildGenerator(*g);
        }
    }
}

#if TOLVO_EDITION != 120
// A real beyond the float range arrives in the records as the infinity of its sign, a NaN as
// a NaN: rounded as the processor rounds, not by a conversion whose result is undefined.
// (Edition 1.20 keeps single-precision reals in the container: none lies beyond the range.)
TEST(Copy, RealsBeyondTheFloatRangeArriveAsInfinity)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The last case is the edge. 0x1.ffffffp127 lies halfway between the largest float and the
    // next power of two and would round to infinity; the double just below it must round down to
    // the largest float.
    const struct {
        double given;
        float expected;
    } cases[] = {{1e300, inf}, {-1e39, -inf}, {std::nextafter(0x1.ffffffp127, 0.0), std::numeric_limits<float>::max()}};
    for (const auto& c : cases) {
        auto g = tolvo_test::NewTolvo();
        MakeQuick(*g);
        host::SetParameter(*g, ID::TREE_BRANCH_ANGLE, TvReal(c.given));
        host::BuildGenerator(*g);
        EXPECT_EQ(Tolvo.TREE_BRANCH_ANGLE, c.expected) << c.given;
    }
    // NaN is tested apart from the table because it compares unequal to everything, itself
    // included, so EXPECT_EQ could not pass.
    auto g = tolvo_test::NewTolvo();
    MakeQuick(*g);
    host::SetParameter(*g, ID::TREE_BRANCH_ANGLE, TvReal(kNaN));
    host::BuildGenerator(*g);
    EXPECT_TRUE(std::isnan(Tolvo.TREE_BRANCH_ANGLE));
}
#endif

// Levels, segments and sides outside what the records can hold are held inside the limits;
// values inside pass unchanged.
struct LimitCase {
    const char* what;
    // What the container is given, set against what the records must hold after the build, in the
    // same order.
    int32_t levels, segments, sides;
    int32_t expected_levels, expected_segments, expected_sides;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, HoldTheTreeInsideWhatTheRecordsCanTake)
{
    const LimitCase& c = GetParam();
    auto g = tolvo_test::NewTolvo();
    // Without branches even 1600 levels of one segment stay a single trunk, so the extreme cases
    // remain quick to build.
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
    host::SetParameter(*g, ID::TREE_LEVELS, c.levels);
    host::SetParameter(*g, ID::TREE_SEGMENTS, c.segments);
    host::SetParameter(*g, ID::TREE_SIDES, c.sides);
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LEVELS, c.expected_levels);
    EXPECT_EQ(Tolvo.TREE_SEGMENTS, c.expected_segments);
    EXPECT_EQ(Tolvo.TREE_SIDES, c.expected_sides);
}

#if TOLVO_EDITION != 120
TEST_P(Limits, HoldTheRootsInsideWhatTheRecordsCanTake)
{
    const LimitCase& c = GetParam();
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
    // Root branches are set to none as well, for the same reason as those of the tree; Init would
    // give five.
    host::SetParameter(*g, ID::ROOT_BRANCHES, int32_t{0});
    host::SetParameter(*g, ID::ROOT_ENABLE, true);
    host::SetParameter(*g, ID::ROOT_LEVELS, c.levels);
    host::SetParameter(*g, ID::ROOT_SEGMENTS, c.segments);
    // The roots have no sides of their own among the parameters, so the tree's are set and checked
    // here too.
    host::SetParameter(*g, ID::TREE_SIDES, c.sides);
    host::BuildGenerator(*g);
    EXPECT_EQ(TolvoRoots.ROOT_LEVELS, c.expected_levels);
    EXPECT_EQ(TolvoRoots.ROOT_SEGMENTS, c.expected_segments);
    EXPECT_EQ(Tolvo.TREE_SIDES, c.expected_sides);
}
#endif

// With positive segments the limit is 1600 for levels times segments. Segments are cut first, to
// at most 1600, and the levels then to 1600 divided by the segments: 100 by 100 gives 16 levels,
// and 3 levels of kIntMax segments give 1 level of 1600. With negative segments only the 32-bit
// product counts: -3 allows kIntMax / 3 levels, and kIntMin allows none, since even one pair of
// levels would leave the range.
INSTANTIATE_TEST_SUITE_P(
    Values, Limits,
    ::testing::Values(LimitCase{"SidesAboveTheRing", 2, 2, 1000, 2, 2, 64}, LimitCase{"NegativeSides", 2, 2, -5, 2, 2, 0},
                      LimitCase{"HugeSides", 2, 2, kIntMax, 2, 2, 64}, LimitCase{"NegativeLevels", -3, 2, 16, 0, 2, 16},
                      LimitCase{"LowestLevels", kIntMin, 2, 16, 0, 2, 16},
                      // Segments of 0 or fewer are kept: the recursion grows nothing from them.
                      // Levels are cut only so far that levels x segments keeps within 32 bits.
                      LimitCase{"NoSegments", 2, 0, 16, 2, 0, 16}, LimitCase{"NegativeSegments", 2, -7, 16, 2, -7, 16},
                      LimitCase{"LowestSegments", 2, kIntMin, 16, 0, kIntMin, 16},
                      LimitCase{"HugeLevelsNegativeSegments", kIntMax, -3, 16, kIntMax / 3, -3, 16},
                      LimitCase{"HundredByHundred", 100, 100, 16, 16, 100, 16},
                      LimitCase{"HugeLevels", kIntMax, 4, 16, 400, 4, 16}, LimitCase{"HugeSegments", 3, kIntMax, 16, 1, 1600, 16},
                      LimitCase{"HugeBoth", kIntMax, kIntMax, kIntMax, 1, 1600, 64},
                      LimitCase{"LargestProduct", 100, 16, 64, 100, 16, 64},
                      LimitCase{"OneSegmentLevels", 1600, 1, 3, 1600, 1, 3},
                      LimitCase{"OneLevelOfSegments", 1, 1600, 16, 1, 1600, 16}, LimitCase{"NoLevelsNoSides", 0, 5, 0, 0, 5, 0},
                      LimitCase{"JustPastTheTable", 1601, 1, 16, 1600, 1, 16}),
    [](const auto& test) { return std::string(test.param.what); });

// Flags arrive as 0 or 1, whatever number the container holds.
TEST(Copy, FlagsArriveAsZeroOrOne)
{
    struct Case {
        Value value;
        int expected;
    };
    // A flag is set by being unequal to zero, not by conversion to an integer, which would make 0
    // of 1e-30. NaN is unequal to zero and so counts as set.
    for (const Case& c : {Case{true, 1}, Case{false, 0}, Case{int32_t{-2}, 1}, Case{int32_t{0}, 0}, Case{TvReal(1e-30), 1},
                          Case{TvReal(kNaN), 1}}) {
        auto g = tolvo_test::NewTolvo();
        MakeQuick(*g);
        // The two flags start differently: Init does not write the first and sets the second. So
        // both a 0 and a 1 have to overwrite something in at least one of them.
        host::SetParameter(*g, ID::LEAF_SCALE_BY_RADIUS, c.value);
        host::SetParameter(*g, ID::TREE_SHOW_WOOD, c.value);
        host::BuildGenerator(*g);
        EXPECT_EQ(Tolvo.LEAF_SCALE_BY_RADIUS, c.expected) << Show(c.value);
        EXPECT_EQ(Tolvo.TREE_SHOW_WOOD, c.expected) << Show(c.value);
    }
}

// The enabling rules follow the records as the last build left them.
struct EnablingCase {
    const char* what;
    bool continuous;
    int32_t leaf_segments;
    // Has an effect only where the edition has roots; in edition 1.20 it is not passed on.
    bool root_continuous;
    // A plain number, so that IDs which are no parameter can be asked about too.
    int32_t id;
    bool expected;
};

void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.what; }

class Enabling : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(Enabling, FollowsTheRecordsOfTheLastBuild)
{
    const EnablingCase& c = GetParam();
    auto g = tolvo_test::NewTolvo();
    MakeQuick(*g);
    host::SetParameter(*g, ID::TREE_CONTINUOUS, c.continuous);
    host::SetParameter(*g, ID::LEAF_SEGMENTS, c.leaf_segments);
#if TOLVO_EDITION != 120
    host::SetParameter(*g, ID::ROOT_CONTINUOUS, c.root_continuous);
#endif
    // The answers come from the records, so the build has to come between setting the parameters
    // and asking; without it the values of the previous case would answer.
    host::BuildGenerator(*g);
    EXPECT_EQ(host::CallGetDEnabling(*g, c.id), c.expected);
}

// In the pairs for continuous trees and roots the other flag has the opposite value, so a rule
// that looked at the wrong one would fail. For the leaf segments any number but 0 enables, -1
// included. An ID without a rule, even an unknown one such as 123456, is answered true.
INSTANTIATE_TEST_SUITE_P(Ids, Enabling,
                         ::testing::Values(EnablingCase{"MaxDepthContinuous", true, 0, false, 1001, true},
                                           EnablingCase{"MaxDepthNotContinuous", false, 0, true, 1001, false},
                                           EnablingCase{"BareLevelsContinuous", true, 0, false, 1022, true},
                                           EnablingCase{"BareLevelsNotContinuous", false, 0, true, 1022, false},
                                           EnablingCase{"ScaleByRadiusNoLeafSegments", true, 0, true, 1027, false},
                                           EnablingCase{"ScaleByRadiusTwoLeafSegments", true, 2, true, 1027, true},
                                           EnablingCase{"ScaleByRadiusNegativeLeafSegments", true, -1, true, 1027, true},
#if TOLVO_EDITION == 120
                                           EnablingCase{"AngleAlways", true, 0, true, 1023, true},
                                           EnablingCase{"TwistAlways", true, 0, true, 1026, true},
#else
                      EnablingCase{"AngleNoLeafSegments", true, 0, true, 1023, false},
                      EnablingCase{"AngleTwoLeafSegments", true, 2, true, 1023, true},
                      EnablingCase{"AngleNegativeLeafSegments", true, -1, true, 1023, true},
                      EnablingCase{"TwistNoLeafSegments", true, 0, true, 1026, false},
                      EnablingCase{"TwistTwoLeafSegments", true, 2, true, 1026, true},
                      EnablingCase{"RootBareLevelsContinuous", true, 0, true, 4014, true},
                      EnablingCase{"RootBareLevelsNotContinuous", true, 0, false, 4014, false},
                      EnablingCase{"RootMaxDepthContinuous", true, 0, true, 4015, true},
                      EnablingCase{"RootMaxDepthNotContinuous", true, 0, false, 4015, false},
                      EnablingCase{"RootOffsetAlways", true, 0, false, 4018, true},
#endif
                                           EnablingCase{"RotationAlways", false, 0, false, 1024, true},
                                           EnablingCase{"ContinuousItselfAlways", false, 0, false, 1018, true},
                                           EnablingCase{"VersionAlways", false, 0, false, 999, true},
                                           EnablingCase{"UnknownIdAlways", false, 0, false, 123456, true}),
                         [](const auto& test) { return std::string(test.param.what); });

// Each question goes to the object that was not built last, whose own container says the opposite.
// The first is asked of a continuous tree and must still be false, since the records hold the
// values of the other.
TEST(Enabling, FollowsWhicheverObjectWasBuiltLast)
{
    auto on = tolvo_test::NewTolvo();
    auto off = tolvo_test::NewTolvo();
    MakeQuick(*on);
    MakeQuick(*off);
    host::SetParameter(*off, ID::TREE_CONTINUOUS, false);
    host::BuildGenerator(*off);
    EXPECT_FALSE(host::CallGetDEnabling(*on, ID::TREE_MAX_DEPTH));
    host::BuildGenerator(*on);
    EXPECT_TRUE(host::CallGetDEnabling(*off, ID::TREE_MAX_DEPTH));
}

TEST(Enabling, AnswersFalseWithoutANode)
{
    auto g = tolvo_test::NewTolvo();
    // Goes through the callback table itself so that a null node can be passed in, which
    // CallGetDEnabling, taking an object, has no way to do.
    const TvObjectCallbacks& cb = tolvo_test::TolvoType().callbacks;
    // Only its address is used, to pass something that is not null for the data, so that the
    // missing node alone accounts for the answer.
    const int32_t placeholder = 0;
    // 1024 has no rule and is otherwise always enabled, so a false for it can come only from the
    // check of the node.
    for (int32_t id : {1001, 1024, 4014}) {
        TvDescID descid{1, {id, 0, 0, 0}};
        EXPECT_EQ(
            cb.get_denabling(g->plugin_data(), nullptr, &descid, reinterpret_cast<const TvGeData*>(&placeholder), 0, nullptr), 0)
            << id;
    }
}

// The plug-in data is an untyped pointer, so the cast holds only for objects whose data is a
// CTolvoPlugin, such as those from NewTolvo. The reference is good as long as the object lives.
CTolvoPlugin& Data(host::Object& g) { return *static_cast<CTolvoPlugin*>(g.plugin_data()); }
std::string Label(host::Object& g) { return host::TextOf(Data(g).label.Handle()); }

TEST(Label, IsTolvoOnANewObject)
{
    auto g = tolvo_test::NewTolvo();
    EXPECT_EQ(Label(*g), "Tolvo");
}

TEST(Label, SurvivesWriteAndRead)
{
    auto saved = tolvo_test::NewTolvo();
    // The letter goes in as the single byte E4 and is read back below as the two bytes C3 A4, its
    // UTF-8 form, so the test covers the conversion of the text as well as the file.
    Data(*saved).label = String("Bl\xE4tterbaum");
    host::HyperFile file;
    EXPECT_TRUE(host::CallWrite(*saved, file));

    for (int32_t level : {0, 1, 7}) {
        auto loaded = tolvo_test::NewTolvo();
        // Each level reads from a stream of its own that starts at the first byte; a shared one
        // would be used up after the first round.
        host::HyperFile in(file.bytes());
        EXPECT_TRUE(host::CallRead(*loaded, in, level));
        EXPECT_EQ(Label(*loaded), "Bl\xC3\xA4tterbaum") << level;
        EXPECT_FALSE(in.ReadString()) << "one string read, no more";
    }
}

TEST(Label, ANegativeLevelReadsNothingAndStillSucceeds)
{
    host::HyperFile file;
    // The string is written by hand and not through CallWrite, so the stream surely holds one that
    // could have been read.
    file.WriteString("Eiche");
    auto loaded = tolvo_test::NewTolvo();
    host::HyperFile in(file.bytes());
    EXPECT_TRUE(host::CallRead(*loaded, in, -1));
    EXPECT_EQ(Label(*loaded), "Tolvo");
    // Getting the string now proves that the call did not move the position, which the unchanged
    // label alone would not show.
    EXPECT_EQ(in.ReadString(), "Eiche") << "the stream is left where it was";
}

TEST(Label, AStreamWithoutAStringKeepsTheLabelAndStillSucceeds)
{
    const std::vector<std::vector<uint8_t>> streams = {
        {}, {0x53, 9, 0, 0, 0, 'a'}, {0x00, 1, 0, 0, 0, 'a'}, {0x53, 1, 0, 0, 0, 0xFF}, {0x53, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const auto& bytes : streams) {
        // A fresh object each time, so that the label found afterwards is the one it started with
        // and not left from another stream. The label may be replaced only once a string has
        // really been read.
        auto loaded = tolvo_test::NewTolvo();
        host::HyperFile in(bytes);
        EXPECT_TRUE(host::CallRead(*loaded, in, 0));
        EXPECT_EQ(Label(*loaded), "Tolvo");
    }
}

// Collects the phong tags in the object's order. The pointers are borrowed from the object and end
// with their tags, so a test has to collect them again after a message that may replace tags.
std::vector<const host::PhongTag*> PhongTags(const host::Object& o)
{
    std::vector<const host::PhongTag*> out;
    for (const auto& t : o.tags())
        if (const auto* p = dynamic_cast<const host::PhongTag*>(t.get())) out.push_back(p);
    return out;
}

TEST(Message, NewPhongLeavesExactlyOneFreshPhongTag)
{
    auto g = tolvo_test::NewTolvo();
    // Two phong tags with another kind between them: the message has to remove both and not just
    // the first, and must leave the one in the middle alone.
    g->AttachTag(host::MakeTag(TV_TYPE_PHONG_TAG, 0));
    g->AttachTag(host::MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, 0));
    g->AttachTag(host::MakeTag(TV_TYPE_PHONG_TAG, 0));
    // The second round starts from the tag the first one made, so it shows that repeated messages
    // do not pile up tags.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(host::CallMessage(*g, TV_MSG_NEW_PHONG, nullptr));
        const auto phong = PhongTags(*g);
        ASSERT_EQ(phong.size(), 1u);
        EXPECT_TRUE(phong[0]->on);
        // This tells the new tag from the old ones: a phong tag made by MakeTag has its angle
        // limit on, as the next two tests rely on.
        EXPECT_FALSE(phong[0]->angle_limit);
        EXPECT_EQ(phong[0]->angle, 0);
        EXPECT_NE(g->FindTag(TV_TYPE_POLYGON_SELECTION_TAG), nullptr) << "other tags stay";
    }
}

TEST(Message, NewPhongKeepsTheOldTagWhenNoNewOneCanBeMade)
{
    auto g = tolvo_test::NewTolvo();
    g->AttachTag(host::MakeTag(TV_TYPE_PHONG_TAG, 0));
    // Makes the allocation of the new tag fail. The old tag can survive only if the new one is
    // made before anything is removed.
    host::FailAllocationsAfter(0);
    EXPECT_TRUE(host::CallMessage(*g, TV_MSG_NEW_PHONG, nullptr));
    // The failure is switched off right after the message, before the checks, which need memory
    // themselves.
    host::ClearAllocationFailure();
    const auto phong = PhongTags(*g);
    ASSERT_EQ(phong.size(), 1u);
    // Still on, so this is the tag attached above and not a new one, whose limit would be off.
    EXPECT_TRUE(phong[0]->angle_limit) << "the tag the object had";
}

TEST(Message, EveryOtherMessageIsAnsweredTrueAndChangesNothing)
{
    auto g = tolvo_test::NewTolvo();
    g->AttachTag(host::MakeTag(TV_TYPE_PHONG_TAG, 0));
    const host::Container before = g->container();
    int payload = 0;
    // Each type is sent with a payload and without one, and the list includes negative numbers and
    // both ends of the range.
    for (int32_t type : {0, 1, 5, 20, 21, 23, -1, kIntMax, kIntMin}) {
        EXPECT_TRUE(host::CallMessage(*g, type, &payload)) << type;
        EXPECT_TRUE(host::CallMessage(*g, type, nullptr)) << type;
    }
    const auto phong = PhongTags(*g);
    ASSERT_EQ(phong.size(), 1u);
    EXPECT_TRUE(phong[0]->angle_limit);
    EXPECT_EQ(g->tags().size(), 1u);
    EXPECT_TRUE(g->container() == before);
    EXPECT_EQ(payload, 0);
}

} // namespace

// A segment count of 0 or below, as a scene or a script may hold it (the panel and the command
// line keep it above 0): a tree grows neither wood nor leaves and the build answers null;
// roots grow nothing and leave the tree as it is without them.
TEST(SegmentCounts, OfZeroOrBelowGrowNothing)
{
    for (int32_t segments : {0, -1, -7, kIntMin}) {
        SCOPED_TRACE(segments);
        // The same count is tried again with the last argument true, as a second way of growing
        // that must also answer null.
        EXPECT_EQ(tolvo_test::Grow({{ID::TREE_SEGMENTS, segments}}).result, nullptr);
        EXPECT_EQ(tolvo_test::Grow({{ID::TREE_SEGMENTS, segments}}, nullptr, true).result, nullptr);
#if TOLVO_EDITION != 120
        // The tree without roots is the reference. Roots are then enabled with the bad segment
        // count, and equal digests show that they added nothing and changed nothing in the tree.
        const auto alone = tolvo_test::Grow({{ID::ROOT_ENABLE, false}}, nullptr, true);
        const auto rooted = tolvo_test::Grow({{ID::ROOT_ENABLE, true}, {ID::ROOT_SEGMENTS, segments}}, nullptr, true);
        // Checked before the digest so that two missing results cannot pass as equal.
        ASSERT_NE(rooted.result, nullptr);
        EXPECT_EQ(tolvo_test::Digest(rooted.result), tolvo_test::Digest(alone.result));
#endif
    }
}

// The description is the table the plug-in is made from: its Init values, fallbacks and
// copies are those this test's own table expects, one for one.
TEST(Description, HoldsTheInitValuesAndFallbacksThisTableExpects)
{
    const host::Description& description = tolvo_test::TolvoDescription();
    size_t copied = 0;
    // A parameter with an empty into is described but not copied into a record, so it has no row
    // in the table and is not counted.
    for (const host::Parameter& d : description.parameters) copied += d.into.empty() ? 0 : 1;
    // The equal count closes the gap the loop leaves: the loop finds each row in the description,
    // and this shows that no copied parameter is without a row.
    EXPECT_EQ(copied, Params().size());
    for (const Param& p : Params()) {
        SCOPED_TRACE(p.name);
        const host::Parameter* d = description.Find(p.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, p.name);
        EXPECT_FALSE(d->into.empty());
        ASSERT_EQ(d->init.has_value(), p.init.has_value());
        if (p.init) {
            EXPECT_TRUE(SameValue(*d->init, *p.init)) << Show(*d->init);
        }
        // Keeping the previous value and having a fallback exclude each other. A row without a
        // fallback must be marked as kept in the description, and any other must not be.
        ASSERT_EQ(d->fallback_kept, !p.fallback.has_value());
        if (p.fallback) {
            ASSERT_TRUE(d->fallback.has_value());
            // The description gives the fallback with the parameter's sign and the table with the
            // record's. For ROOT_GRAVITY 0.04 in the description therefore matches -0.04 in the
            // table, after rounding to single precision.
            EXPECT_EQ((p.negated ? -1 : 1) * InRecord(*d->fallback), *p.fallback) << Show(*d->fallback);
        }
    }
}
