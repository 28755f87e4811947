// The build driver: taper tables and base ring, the two passes, the objects it hands over
// with their tags and box, and the records it refuses before making anything.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/support/Golden.h"
#include "tests/support/MeshDigest.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"

#if TOLVO_EDITION != 120

namespace {

namespace P = Otolvo;
using tolvo_test::FindLeaves;
using tolvo_test::FindWood;
using tolvo_test::Params;
using tolvo_test::PlainTree;
using tolvo_test::With;

// The box starts inside out, its minimum at +1000000 and its maximum at -1000000, so a box that no
// point was added to is recognised by these values. The tests below read them as the sign that a
// build put nothing into its box.
constexpr double kPreset = 1000000;

// Read from the generator's own container, not from the `Tolvo` record, so a test using them also
// covers the way the box is written back to the object.
TvVector BoxMin(const host::Object& g) { return g.container().GetVector(P::TREE_BBOX_MIN, {}); }
TvVector BoxMax(const host::Object& g) { return g.container().GetVector(P::TREE_BBOX_MAX, {}); }

// An axis-aligned box that starts at the same inverted preset as the generator's, which lets a
// computed box be compared with a built one by plain equality.
struct Box {
    TvVector lo{kPreset, kPreset, kPreset};
    TvVector hi{-kPreset, -kPreset, -kPreset};
    void Add(const TvVector& p)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

// Grows `box` by the points of a mesh. It is taken by value, so a finished box can be passed in to
// be extended: the wood's box given along with the leaves yields the box around both, and the
// wood's own stays as it was. A mesh without points returns the box unchanged, preset included.
Box BoxOf(const host::PolygonObject& mesh, Box box = {})
{
    // An untouched box is told by its preset. The first point then replaces both corners instead
    // of being compared with them, as a point at x = 2000000 would otherwise leave lo.x at
    // 1000000, a place where no point lies.
    bool first = box.lo.x == kPreset;
    for (const TvVector& p : mesh.points().span()) {
        if (first) box.lo = box.hi = p;
        first = false;
        box.Add(p);
    }
    return box;
}

// Exact equality, without a tolerance: the vectors compared here are expected to come from the
// same stored coordinates or from the preset. The checks are not fatal, so a failure shows all
// three components that differ.
void ExpectVectorEq(const TvVector& a, const TvVector& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// ---------------------------------------------------------------------------------------------
// Taper tables and the base ring

struct TaperCase {
    const char* name;
    Params params;
    // The expected entries from index 0 on. The list's length decides how many entries are
    // compared, so it can also state a 0 beyond the tip.
    std::vector<float> taper;
};

// The radius falls in proportion to the length climbed, and a level's length is shared among its
// segments. Three levels of 70, 35 and 17.5 make 122.5; after the first, 7 * (1 - 70 / 122.5) = 3
// is left, after the second 7 * 17.5 / 122.5 = 1, and at the tip 0. In the second case the steps
// are 50, 50, 25 and 25 of 150, so the first entry after the base is 10 * 100 / 150 = 6.67.
TEST(TaperTable, FallsWithTheLengthClimbed)
{
    const TaperCase cases[] = {
        {"three levels halving",
         {{P::TREE_LEVELS, 3},
          {P::TREE_SEGMENTS, 1},
          {P::TREE_LENGTH, TvReal(70)},
          {P::TREE_LENGTH_FACTOR, TvReal(0.5)},
          {P::TREE_RADIUS, TvReal(7)}},
         {7, 3, 1, 0, 0}},
        {"two levels of two segments",
         {{P::TREE_LEVELS, 2},
          {P::TREE_SEGMENTS, 2},
          {P::TREE_LENGTH, TvReal(100)},
          {P::TREE_LENGTH_FACTOR, TvReal(0.5)},
          {P::TREE_RADIUS, TvReal(10)}},
         {10, 6.6666665f, 3.333333f, 1.666667f, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = tolvo_test::GeneratorWith(With(PlainTree(), c.params));
        ASSERT_NE(host::BuildGenerator(*g), nullptr);
        // The table is held in a global record that the build has just filled, so it has to be
        // read before the next case builds. The tolerance is about two steps of a float near 10.
        for (size_t k = 0; k < c.taper.size(); ++k) EXPECT_NEAR(Tolvo.taper[k], c.taper[k], 2e-6) << "entry " << k;
    }
}

TEST(TaperTable, RootTableIsWrittenOnlyWithRootsEnabled)
{
    // Two root levels of length 10 with a factor of 1 are equally long, so the radius of 8 is
    // halved after the first and used up after the second: 8, 4, 0.
    auto g = tolvo_test::GeneratorWith(With(PlainTree(), {{P::ROOT_ENABLE, true},
                                                          {P::ROOT_LEVELS, 2},
                                                          {P::ROOT_SEGMENTS, 1},
                                                          {P::ROOT_LENGTH, TvReal(10)},
                                                          {P::ROOT_LENGTH_FACTOR, TvReal(1)},
                                                          {P::ROOT_RADIUS, TvReal(8)}}));
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    EXPECT_FLOAT_EQ(TolvoRoots.taper[0], 8);
    EXPECT_FLOAT_EQ(TolvoRoots.taper[1], 4);
    EXPECT_FLOAT_EQ(TolvoRoots.taper[2], 0);

    // A marker value that no build with these settings would write. The record outlives the build,
    // so if the marker is still there after a build with the roots off, that build left the root
    // table alone.
    TolvoRoots.taper[0] = 123.0f;
    host::SetParameter(*g, P::ROOT_ENABLE, false);
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    EXPECT_EQ(TolvoRoots.taper[0], 123.0f);
}

// With four sides the points are a quarter turn apart, starting on +x and going on to +z, which
// fixes both the starting point and the sense of rotation of the ring. The heights are compared
// exactly, while x and z get a tolerance because the sine and cosine of a computed quarter turn
// are not exactly 0 or 1.
TEST(BaseRing, FourSidesLieOnTheAxesInTheGroundPlane)
{
    auto g = tolvo_test::GeneratorWith(With(PlainTree(), {{P::TREE_SIDES, 4}, {P::TREE_RADIUS, TvReal(10)}}));
    const host::PolygonObject* wood = FindWood(host::BuildGenerator(*g));
    ASSERT_NE(wood, nullptr);
    const TvVector expected[4] = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(wood->points()[i].x, expected[i].x, 1e-5) << i;
        EXPECT_EQ(wood->points()[i].y, 0.0) << i;
        EXPECT_NEAR(wood->points()[i].z, expected[i].z, 1e-5) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Builds that answer nothing, and the objects of earlier builds

TEST(Build, WithoutLeavesAnswersNothingAndTouchesNoEarlierObject)
{
    // This generator has to live to the end of the test: its cache owns the result, so `kept`,
    // `kept_wood` and `kept_leaves` are plain pointers into it.
    auto earlier = tolvo_test::NewTolvo();
    const host::Object* kept = host::BuildGenerator(*earlier);
    ASSERT_NE(kept, nullptr);
    const host::PolygonObject* kept_wood = FindWood(kept);
    const host::PolygonObject* kept_leaves = FindLeaves(kept);
    ASSERT_NE(kept_wood, nullptr);
    ASSERT_NE(kept_leaves, nullptr);
    // A copy of the coordinates, not another view of the mesh. A later build that wrote into the
    // old object would change both sides of a comparison made through the pointer alone, and the
    // test would not notice.
    const std::vector<TvVector> wood_points(kept_wood->points().span().begin(), kept_wood->points().span().end());
    const size_t wood_tags = kept_wood->tags().size();
    const size_t leaf_polygons = kept_leaves->polygons().size();
    // The records still name the objects the earlier build handed over.
    ASSERT_EQ(tolvo_test::HostPolygonObject(Tolvo.mesh), kept_wood);

    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, P::LEAF_COUNT, 0);
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    // Before this build both records still pointed at the earlier generator's objects. A build
    // that answers nothing must clear them, or later code going through the records would reach
    // objects that belong to another generator.
    EXPECT_EQ(Tolvo.mesh, nullptr);
    EXPECT_EQ(Blatt.mesh, nullptr);

    // The earlier result is still the cached one, still has its two children, the wood and the
    // leaves, and its wood has neither gained tags nor had a point moved.
    ASSERT_EQ(earlier->cache(), kept);
    ASSERT_EQ(kept->children().size(), 2u);
    EXPECT_EQ(FindWood(kept), kept_wood);
    EXPECT_EQ(kept_wood->tags().size(), wood_tags);
    ASSERT_EQ(kept_wood->points().size(), wood_points.size());
    for (size_t i = 0; i < wood_points.size(); ++i) ExpectVectorEq(kept_wood->points()[i], wood_points[i]);
    EXPECT_EQ(FindLeaves(kept)->polygons().size(), leaf_polygons);

    // The same object with leaves again builds as usual.
    host::SetParameter(*g, P::LEAF_COUNT, 1);
    // The generator that has just answered nothing recovers once its leaves are back, and gives
    // the same sizes as the untouched generator did, so the empty build left nothing behind in the
    // global records that disturbs the next one.
    const host::Object* again = host::BuildGenerator(*g);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(FindLeaves(again), nullptr);
    EXPECT_EQ(FindLeaves(again)->polygons().size(), leaf_polygons);
    EXPECT_EQ(FindWood(again)->points().size(), wood_points.size());
}

// Three separate ways to an empty result: no level at all, a continuous tree with a depth limit of
// 0, and a negative leaf count, which has to act like a count of 0 and not as a size. The record
// pointers must be null as well, so that they name nothing from an earlier case.
TEST(Build, NothingToGrowAnswersNothing)
{
    const Params cases[] = {
        {{P::TREE_LEVELS, 0}},
        {{P::TREE_CONTINUOUS, true}, {P::TREE_MAX_DEPTH, 0}},
        {{P::LEAF_COUNT, -3}},
    };
    for (const auto& params : cases) {
        auto g = tolvo_test::GeneratorWith(With(PlainTree(), params));
        EXPECT_EQ(host::BuildGenerator(*g), nullptr);
        EXPECT_EQ(Tolvo.mesh, nullptr);
        EXPECT_EQ(Blatt.mesh, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The bounding box

TEST(BoundingBox, CoversLeavesOnlyWhileTheyAreShown)
{
    // Large leaves on a thin tree reach far beyond the wood.
    const Params big_leaves = With(PlainTree(), {{P::LEAF_SIZE, TvReal(20)}, {P::LEAF_COUNT, 4}, {P::LEAF_SEGMENTS, 2}});
    auto shown = tolvo_test::GeneratorWith(big_leaves);
    const host::Object* result = host::BuildGenerator(*shown);
    ASSERT_NE(result, nullptr);
    const Box wood = BoxOf(*FindWood(result));
    // Continues from the wood's box, so `all` encloses wood and leaves together. `wood` itself is
    // kept for the two builds further down.
    const Box all = BoxOf(*FindLeaves(result), wood);
    ASSERT_GT(all.hi.y, wood.hi.y + 1); // the case shows the difference
    ExpectVectorEq(BoxMin(*shown), all.lo);
    ExpectVectorEq(BoxMax(*shown), all.hi);

    // The leaves are switched off in the display alone, so the wood is the same as in the first
    // build and its box can be reused as the expected one. Leaves that are not handed over must
    // not widen the box.
    auto hidden = tolvo_test::GeneratorWith(With(big_leaves, {{P::TREE_SHOW_LEAVES, false}}));
    result = host::BuildGenerator(*hidden);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FindLeaves(result), nullptr);
    ExpectVectorEq(BoxMin(*hidden), wood.lo);
    ExpectVectorEq(BoxMax(*hidden), wood.hi);

    // With neither part shown the result is an object without children, not null, and the box
    // still encloses the wood. The box therefore follows the wood that was grown, whether or not
    // it is handed over.
    auto no_wood = tolvo_test::GeneratorWith(With(big_leaves, {{P::TREE_SHOW_WOOD, false}, {P::TREE_SHOW_LEAVES, false}}));
    result = host::BuildGenerator(*no_wood);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->children().empty());
    ExpectVectorEq(BoxMin(*no_wood), wood.lo);
    ExpectVectorEq(BoxMax(*no_wood), wood.hi);
}

// With 0 sides the rings have no points, yet the build succeeds and its leaves do have points. The
// box stays at the preset all the same: leaves extend a box the wood has begun but do not begin
// one themselves.
TEST(BoundingBox, KeepsThePresetWhenTheWoodHasNoPoint)
{
    auto g = tolvo_test::GeneratorWith(With(PlainTree(), {{P::TREE_SIDES, 0}, {P::TREE_BRANCHES, 0}}));
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FindWood(result)->points().size(), 0u);
    ASSERT_GT(FindLeaves(result)->points().size(), 0u);
    ExpectVectorEq(BoxMin(*g), {kPreset, kPreset, kPreset});
    ExpectVectorEq(BoxMax(*g), {-kPreset, -kPreset, -kPreset});
}

// ---------------------------------------------------------------------------------------------
// What every successful build hands over, and the two passes

// Parameter sets that take many different paths through the recursions.
struct TreeCase {
    // Used as the suffix of the test's name, so it must be unique in the list and made of letters,
    // digits and underscores.
    const char* name;
    // True puts `params` on top of the Init values; false hands the generator `params` and nothing
    // more.
    bool init;
    Params params;
};

// GoogleTest finds this through the type's namespace and prints the name for a failing case, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

const std::vector<TreeCase>& VariedTrees()
{
    // Each row is there to steer the recursions along another path, so a new option that adds or
    // drops points, polygons or leaves needs a row here to have its two passes compared. The list
    // is built on the first call, so it is complete whenever the suite's instantiation asks for
    // it.
    static const std::vector<TreeCase> cases = {
        {"init", true, {}},
        {"init_roots", true, {{P::ROOT_ENABLE, true}}},
        {"fallbacks", false, {}},
        {"fallbacks_roots", false, {{P::ROOT_ENABLE, true}}},
        {"tree_randomness",
         true,
         {{P::TREE_RND_LENGTH, TvReal(0.3)},
          {P::TREE_RND_ANGLE, TvReal(0.2)},
          {P::TREE_RND_TWIST, TvReal(0.3)},
          {P::TREE_RND_DROP, TvReal(0.25)}}},
        {"heavy_branch_dropout", true, {{P::TREE_RND_DROP, TvReal(0.45)}, {P::TREE_BRANCHES, 5}}},
        {"leaf_rings_with_dropout",
         true,
         {{P::LEAF_COUNT, 7}, {P::LEAF_SEGMENTS, 5}, {P::LEAF_RND_DROP, TvReal(0.3)}, {P::LEAF_RND_TWIST, TvReal(0.5)}}},
        {"leaves_everywhere", true, {{P::LEAF_COUNT, 2}, {P::LEAF_SEGMENTS, 100}}},
        {"min_radius_cuts_thin_wood", true, {{P::TREE_MIN_RADIUS, TvReal(1.5)}}},
        {"min_radius_above_radius", true, {{P::TREE_MIN_RADIUS, TvReal(11)}}},
        {"not_continuous", true, {{P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 5}, {P::TREE_SEGMENTS, 3}}},
        {"bare_levels", true, {{P::TREE_BARE_LEVELS, 2}, {P::TREE_LEVELS, 5}}},
        {"shallow", true, {{P::TREE_MAX_DEPTH, 2}, {P::TREE_LEVELS, 6}}},
        {"three_sides", true, {{P::TREE_SIDES, 3}}},
        {"sixty_four_sides", true, {{P::TREE_SIDES, 64}, {P::TREE_LEVELS, 3}}},
        {"no_sides", true, {{P::TREE_SIDES, 0}}},
        {"negative_radius_factor", true, {{P::TREE_RADIUS_FACTOR, TvReal(-0.5)}, {P::TREE_MIN_RADIUS, TvReal(-2)}}},
        {"scale_by_radius", true, {{P::LEAF_SCALE_BY_RADIUS, true}, {P::LEAF_SEGMENTS, 3}, {P::LEAF_COUNT, 2}}},
        {"roots_randomness",
         true,
         {{P::ROOT_ENABLE, true},
          {P::ROOT_RND_LENGTH, TvReal(0.3)},
          {P::ROOT_RND_ANGLE, TvReal(0.2)},
          {P::ROOT_RND_TWIST, TvReal(0.4)},
          {P::ROOT_RND_DROP, TvReal(0.3)}}},
        {"roots_continuous_bare",
         true,
         {{P::ROOT_ENABLE, true}, {P::ROOT_CONTINUOUS, true}, {P::ROOT_BARE_LEVELS, 1}, {P::ROOT_MAX_DEPTH, 3}}},
        {"roots_min_radius", true, {{P::ROOT_ENABLE, true}, {P::ROOT_MIN_RADIUS, TvReal(3)}}},
        {"roots_radius_zero", true, {{P::ROOT_ENABLE, true}, {P::ROOT_RADIUS, TvReal(0)}}},
        {"roots_negative_factors",
         true,
         {{P::ROOT_ENABLE, true}, {P::ROOT_RADIUS_FACTOR, TvReal(-1)}, {P::ROOT_MIN_RADIUS, TvReal(-4)}}},
        {"roots_one_segment", true, {{P::ROOT_ENABLE, true}, {P::ROOT_SEGMENTS, 1}, {P::ROOT_LEVELS, 6}}},
        // The collar and the flare add rings to some segments.
        {"collar", true, {{P::TREE_COLLAR, TvReal(0.6)}}},
        {"collar_not_continuous", true, {{P::TREE_COLLAR, TvReal(1)}, {P::TREE_CONTINUOUS, false}, {P::TREE_LEVELS, 5}}},
        {"collar_min_radius", true, {{P::TREE_COLLAR, TvReal(0.5)}, {P::TREE_MIN_RADIUS, TvReal(1.5)}}},
        {"flare_lobes", true, {{P::TREE_FLARE, TvReal(1)}, {P::TREE_FLARE_LOBES, 5}}},
        {"flare_above_the_tree_and_min_radius",
         true,
         {{P::TREE_FLARE, TvReal(2)}, {P::TREE_FLARE_HEIGHT, TvReal(1e6)}, {P::TREE_MIN_RADIUS, TvReal(1.5)}}},
        {"collar_flare_roots",
         true,
         {{P::TREE_COLLAR, TvReal(0.3)}, {P::TREE_FLARE, TvReal(0.5)}, {P::ROOT_ENABLE, true}, {P::TREE_SEED, 3}}},
    };
    return cases;
}

class EveryBuild : public ::testing::TestWithParam<TreeCase> {
protected:
    // Builds a fresh generator for the case. The caller has to hold on to it while it uses the
    // build's result, which the generator owns.
    std::unique_ptr<host::Object> Generator() const
    {
        const TreeCase& c = GetParam();
        return c.init ? tolvo_test::InitGeneratorWith(c.params) : tolvo_test::GeneratorWith(c.params);
    }
};

// Checks what any mesh handed over must carry: one UVW tag with a quad for each polygon, one
// selection tag of the given name covering all polygons, one Phong tag, and polygons that name
// existing points. A failed ASSERT leaves this helper but not the calling test, so the second mesh
// is still examined after the first one failed.
void ExpectTagged(const host::PolygonObject& mesh, const std::string& selection)
{
    const size_t polygons = mesh.polygons().size();
    EXPECT_EQ(tolvo_test::CountTags(mesh, TV_TYPE_UVW_TAG), 1);
    const host::UVWTag* uvw = tolvo_test::UVWOf(mesh);
    ASSERT_NE(uvw, nullptr);
    EXPECT_EQ(uvw->quads().size(), polygons);

    EXPECT_EQ(tolvo_test::CountTags(mesh, TV_TYPE_POLYGON_SELECTION_TAG), 1);
    const host::SelectionTag* sel = tolvo_test::SelectionOf(mesh);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->name(), selection);
    EXPECT_EQ(sel->select().Count(), static_cast<int64_t>(polygons));
    // The selection must be a single unbroken range: 12 polygons give one range from 0 to 11.
    // Without polygons the last index would be -1, so for an empty mesh the count of 0 above is
    // the whole check.
    if (polygons != 0) {
        ASSERT_EQ(sel->select().ranges().size(), 1u);
        EXPECT_EQ(sel->select().ranges()[0].first, 0);
        EXPECT_EQ(sel->select().ranges()[0].last, static_cast<int32_t>(polygons - 1));
    }

    const auto phongs = tolvo_test::PhongsOf(mesh);
    ASSERT_EQ(phongs.size(), 1u);
    EXPECT_TRUE(phongs[0]->on);
    EXPECT_TRUE(phongs[0]->angle_limit);
    EXPECT_EQ(phongs[0]->angle, 1.3962634015954636);

    const auto n = static_cast<int32_t>(mesh.points().size());
    // Counts the bad corners so that no more than the first five are reported. A mesh that is
    // wrong throughout would otherwise produce a message for each corner of thousands of polygons.
    int reported = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const TvPolygon& p = mesh.polygons()[i];
        for (int32_t k : {p.a, p.b, p.c, p.d})
            if ((k < 0 || k >= n) && reported++ < 5) ADD_FAILURE() << selection << " polygon " << i << " names " << k;
    }
}

TEST_P(EveryBuild, HandsOverTaggedObjectsFilledExactlyToSize)
{
    auto g = Generator();
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    const host::PolygonObject* wood = FindWood(result);
    const host::PolygonObject* leaves = FindLeaves(result);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(leaves, nullptr);
    ExpectTagged(*wood, "tree");
    ExpectTagged(*leaves, "leafs");

    // The objects were sized by the count pass; the counters hold what the fill pass wrote.
    const tolvo_test::Counts fill = tolvo_test::FillPassCounts();
    // Wood and roots share one mesh, so its size is the sum of the two recursions, while the
    // leaves have a mesh of their own. An object larger than its counter would end in points or
    // polygons that were never filled; a smaller one would have been written past its end.
    EXPECT_EQ(static_cast<long long>(wood->points().size()), fill.tree_points + fill.root_points);
    EXPECT_EQ(static_cast<long long>(wood->polygons().size()), fill.tree_polygons + fill.root_polygons);
    EXPECT_EQ(static_cast<long long>(leaves->points().size()), fill.leaf_points);
    EXPECT_EQ(static_cast<long long>(leaves->polygons().size()), fill.leaf_polygons);

    // And each recursion's count pass on its own gives its fill pass's counts.
    const tolvo_test::Counts count = tolvo_test::CountPassCounts();
    // Each recursion is compared by itself, since the sums above can hide errors that cancel out:
    // four points too many in the tree and four too few in the roots would still give the right
    // total. The two passes must therefore take the same decisions, random ones included.
    EXPECT_EQ(count.tree_points, fill.tree_points);
    EXPECT_EQ(count.tree_polygons, fill.tree_polygons);
    EXPECT_EQ(count.root_points, fill.root_points);
    EXPECT_EQ(count.root_polygons, fill.root_polygons);
    EXPECT_EQ(count.leaf_points, fill.leaf_points);
    EXPECT_EQ(count.leaf_polygons, fill.leaf_polygons);
    // Keeps the comparison from passing emptily. If enabled roots grew nothing, both passes would
    // agree on 0 and the equalities above would hold.
    if (TolvoRoots.ROOT_ENABLE) {
        EXPECT_GT(fill.root_polygons, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, EveryBuild, ::testing::ValuesIn(VariedTrees()),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Records the driver refuses

struct RecordCase {
    const char* name;
    // Changes the global records directly, after they were loaded, so that a value reaches the
    // driver exactly as written here without passing through the generator's parameters.
    std::function<void()> set;
};

// Runs the driver on records set by hand, with a finished build of another generator standing by
// to show that a refusal does not touch it.
class RefusedRecords : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on `kept_`
    // being set.
    void SetUp() override
    {
        earlier_ = tolvo_test::NewTolvo();
        kept_ = host::BuildGenerator(*earlier_);
        ASSERT_NE(kept_, nullptr);
        kept_points_ = FindWood(kept_)->points().size();
        shape_ = tolvo_test::BuiltinLeafQuad();
    }

    // Loads the Init values, changes the records as `c` says and runs the driver, which must
    // make nothing and leave the box and the earlier build's objects as they were.
    void ExpectRefused(const RecordCase& c)
    {
        SCOPED_TRACE(c.name);
        // The records are global and still hold what the previous case changed, so they are loaded
        // anew each time. `c.set()` has to come after this, as loading would overwrite its values,
        // and before the driver runs.
        tolvo_test::LoadRecords(tolvo_test::NewTolvo()->container());
        tolvo_test::UseLeafShape(*shape_);
        c.set();
        tolvo_test::DriverResult r = tolvo_test::RunDriver();
        EXPECT_EQ(r.wood, nullptr);
        EXPECT_EQ(r.leaves, nullptr);
        // Still the inverted preset, so no point was added to the box before the driver gave up.
        ExpectVectorEq(Tolvo.bbox_min, {kPreset, kPreset, kPreset});
        ExpectVectorEq(Tolvo.bbox_max, {-kPreset, -kPreset, -kPreset});
        ASSERT_EQ(earlier_->cache(), kept_);
        ASSERT_EQ(kept_->children().size(), 2u);
        EXPECT_EQ(FindWood(kept_)->points().size(), kept_points_);
    }

    // The counterpart for values just inside a limit, prepared in the same way as a refusal.
    // Together the two pin down on which side of the limit a value lies; the shape of the tree is
    // not examined.
    void ExpectBuilt(const RecordCase& c)
    {
        SCOPED_TRACE(c.name);
        tolvo_test::LoadRecords(tolvo_test::NewTolvo()->container());
        tolvo_test::UseLeafShape(*shape_);
        c.set();
        EXPECT_TRUE(tolvo_test::RunDriver().ok());
    }

    std::unique_ptr<host::Object> earlier_;
    // Owned by the cache of `earlier_`, so it must not be deleted here and is valid as long as
    // that generator keeps its result.
    const host::Object* kept_ = nullptr;
    size_t kept_points_ = 0;
    // Held by the fixture because the records are pointed at it again for each case, so it has to
    // outlive all the driver runs of a test.
    std::unique_ptr<host::PolygonObject> shape_;
};

TEST_F(RefusedRecords, SidesOutsideTheRingBuffer)
{
    // 65 is the first count past the limit; the extremes show that neither a huge nor a negative
    // count slips through a comparison. The accepted range is 0 to 64, both ends included, as the
    // two builds below show.
    for (int sides : {65, 1000, INT_MAX, -1, INT_MIN}) ExpectRefused({"sides", [sides] { Tolvo.TREE_SIDES = sides; }});
    ExpectBuilt({"64 sides", [] { Tolvo.TREE_SIDES = 64; }});
    ExpectBuilt({"0 sides", [] { Tolvo.TREE_SIDES = 0; }});
}

// The driver works with the product of the two, the number of segment indices, of which 1600 fit.
// The product alone does not decide: -4 times -400 is 1600 and yet refused for its negative
// levels. 65536 times 65536 would wrap to 0 in 32 bits, and 2^30 + 1 times 4 would wrap to 4, so
// it has to be formed in a wider type. 1 times -INT_MAX still counts as no segments, while 1 times
// INT_MIN lies one below and is refused.
struct SegmentCase {
    int levels;
    int segments;
};

// Products past the taper table, products that wrap to a small number in 32 bits, negative
// levels, and products below -INT_MAX, whose N - 1 would not fit.
const SegmentCase kBadSegments[] = {
    {1601, 1},  {41, 40}, {1, 1601},    {1 << 20, 1 << 12}, {1 << 16, 1 << 16}, {(1 << 30) + 1, 4}, {-1, 4},
    {-4, -400}, {-1, 0},  {INT_MIN, 1}, {INT_MAX, INT_MAX}, {1, INT_MIN},       {2, -(1 << 30)},    {INT_MAX, -2},
};

// No segment index at all: segments of 0 or fewer, or no levels.
const SegmentCase kNoSegments[] = {{4, 0}, {0, 0}, {4, -1}, {0, -5}, {1, -INT_MAX}, {INT_MAX, -1}, {0, 4}};

TEST_F(RefusedRecords, TreeSegmentsOutsideTheTaperTable)
{
    for (const SegmentCase s : kBadSegments)
        ExpectRefused({"tree segments", [s] {
                           Tolvo.TREE_LEVELS = s.levels;
                           Tolvo.TREE_SEGMENTS = s.segments;
                       }});
}

TEST_F(RefusedRecords, RootSegmentsOutsideTheTaperTableWhileRootsAreEnabled)
{
    // Each pair is tried twice. With the roots on it stops the whole build, tree included; with
    // the roots off the same numbers are ignored and the tree is built, so stale root settings do
    // no harm while the roots are disabled.
    for (const SegmentCase s : kBadSegments) {
        ExpectRefused({"root segments", [s] {
                           TolvoRoots.ROOT_ENABLE = 1;
                           TolvoRoots.ROOT_LEVELS = s.levels;
                           TolvoRoots.ROOT_SEGMENTS = s.segments;
                       }});
        ExpectBuilt({"roots disabled", [s] {
                         TolvoRoots.ROOT_ENABLE = 0;
                         TolvoRoots.ROOT_LEVELS = s.levels;
                         TolvoRoots.ROOT_SEGMENTS = s.segments;
                     }});
    }
}

// A tree without a segment index grows neither wood nor leaves, so the driver makes nothing;
// roots without one leave the tree as it is without roots.
TEST_F(RefusedRecords, TreeWithoutSegmentIndicesMakesNothing)
{
    for (const SegmentCase s : kNoSegments) {
        SCOPED_TRACE(testing::Message() << s.levels << " x " << s.segments);
        ExpectRefused({"no tree segments", [s] {
                           Tolvo.TREE_LEVELS = s.levels;
                           Tolvo.TREE_SEGMENTS = s.segments;
                       }});
    }
}

#if TOLVO_EDITION != 120
TEST_F(RefusedRecords, RootsWithoutSegmentIndicesLeaveTheTreeAlone)
{
    tolvo_test::LoadRecords(tolvo_test::NewTolvo()->container());
    tolvo_test::UseLeafShape(*shape_);
    // The reference is built from the same Init records with the roots explicitly off. `alone`
    // keeps its own meshes, so it can be compared with the result of each later run.
    TolvoRoots.ROOT_ENABLE = 0;
    const tolvo_test::DriverResult alone = tolvo_test::RunDriver();
    ASSERT_TRUE(alone.ok());
    for (const SegmentCase s : kNoSegments) {
        SCOPED_TRACE(testing::Message() << s.levels << " x " << s.segments);
        // Reloaded for each pair, so the run differs from the reference in the three root settings
        // and nothing else, and equal digests mean that the empty roots changed neither the wood
        // nor the leaves.
        tolvo_test::LoadRecords(tolvo_test::NewTolvo()->container());
        tolvo_test::UseLeafShape(*shape_);
        TolvoRoots.ROOT_ENABLE = 1;
        TolvoRoots.ROOT_LEVELS = s.levels;
        TolvoRoots.ROOT_SEGMENTS = s.segments;
        const tolvo_test::DriverResult r = tolvo_test::RunDriver();
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(tolvo_test::Digest(r.wood.get()), tolvo_test::Digest(alone.wood.get()));
        EXPECT_EQ(tolvo_test::Digest(r.leaves.get()), tolvo_test::Digest(alone.leaves.get()));
    }
}
#endif

// 1600 is the largest accepted number of indices, reached here once through levels alone and once
// as 40 times 40; 1601 times 1 and 41 times 40 are among the refused pairs. No branches are grown,
// which keeps the size linear in the number of segments although the table is full.
TEST_F(RefusedRecords, FullTaperTableIsStillGrown)
{
    // 1600 indices: the trunk alone runs through all of them, one call nested in the next.
    ExpectBuilt({"1600 x 1", [] {
                     Tolvo.TREE_LEVELS = 1600;
                     Tolvo.TREE_SEGMENTS = 1;
                     Tolvo.TREE_BRANCHES = 0;
                 }});
    ExpectBuilt({"40 x 40", [] {
                     Tolvo.TREE_LEVELS = 40;
                     Tolvo.TREE_SEGMENTS = 40;
                     Tolvo.TREE_BRANCHES = 0;
                 }});
    ExpectBuilt({"1 x 1600 roots", [] {
                     TolvoRoots.ROOT_ENABLE = 1;
                     TolvoRoots.ROOT_LEVELS = 1600;
                     TolvoRoots.ROOT_SEGMENTS = 1;
                     TolvoRoots.ROOT_BRANCHES = 0;
                     TolvoRoots.ROOT_CONTINUOUS = 1;
                 }});
}

// ---------------------------------------------------------------------------------------------
// Trees too large to build fail rather than exhaust the host

TEST(AbsurdTree, FailsLikeAnAllocationFailure)
{
    // Branches multiply from level to level, and 200 to the power of 7 is already 1.28e16. INT_MAX
    // leaves over many segments give a count far beyond 32 bits, which must not wrap round to a
    // small number that could be allocated. The last row shows that the roots are held to a limit
    // as well.
    const Params cases[] = {
        {{P::TREE_BRANCHES, 200}, {P::TREE_LEVELS, 8}},
        {{P::LEAF_COUNT, INT_MAX}, {P::LEAF_SEGMENTS, 1000}},
        {{P::LEAF_COUNT, INT_MAX}, {P::LEAF_RND_DROP, TvReal(1)}, {P::LEAF_SEGMENTS, 1000}},
        // Almost nothing is emitted, but the recursion still visits every branch.
        {{P::TREE_MIN_RADIUS, TvReal(1e30)}, {P::TREE_BRANCHES, 60}, {P::TREE_LEVELS, 7}, {P::TREE_RND_DROP, TvReal(0.49)}},
        {{P::ROOT_ENABLE, true}, {P::ROOT_BRANCHES, 200}, {P::ROOT_LEVELS, 8}},
    };
    for (const auto& params : cases) {
        // Goes through the generator, not the bare driver, so that the failure is seen as the host
        // sees it: a null result, cleared record pointers and the preset written back to the
        // object as its box.
        auto g = tolvo_test::InitGeneratorWith(params);
        EXPECT_EQ(host::BuildGenerator(*g), nullptr);
        EXPECT_EQ(Tolvo.mesh, nullptr);
        EXPECT_EQ(Blatt.mesh, nullptr);
        ExpectVectorEq(BoxMin(*g), {kPreset, kPreset, kPreset});
    }
}

} // namespace

#endif
