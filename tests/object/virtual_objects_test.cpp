// The build of the generator's virtual objects: the leaf shape (built-in quad, a polygon child
// with its own or planar UVs, the mend of polygons that name points the shape lacks), the
// result hierarchy, the cache, the stored box and the dimension query, and what a build frees.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "source/object/CTolvoPlugin.h"
#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"

namespace {

namespace ID = Otolvo;
using tolvo_test::FindLeaves;
using tolvo_test::FindWood;
using tolvo_test::MakeShape;

// The two ends of the index type, which the Mend cases use as polygon corners that no shape can
// have.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// The UVs expected of the built-in quad, corner by corner: a is (1,1), b is (0,1), c is (0,0) and
// d is (1,0). Tests that expect the fallback compare with these.
const TvUVWQuad kQuadUVs{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
// All zeros, which is what a UV entry is expected to hold when no build step has computed or
// copied anything into it.
const TvUVWQuad kNoUVs{};

// The trunk alone, one level of two segments, with a ring of three leaves on the lower
// segment and one leaf on the tip: four leaves.
std::unique_ptr<host::Object> SmallTree()
{
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, ID::TREE_LEVELS, int32_t{1});
    host::SetParameter(*g, ID::TREE_SEGMENTS, int32_t{2});
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
    host::SetParameter(*g, ID::TREE_SIDES, int32_t{6});
    host::SetParameter(*g, ID::LEAF_SEGMENTS, int32_t{1});
    host::SetParameter(*g, ID::LEAF_COUNT, int32_t{3});
    return g;
}
// Has to follow the parameters in SmallTree: a ring of LEAF_COUNT 3 on LEAF_SEGMENTS 1 gives 3,
// and the tip adds 1. The expected point and polygon counts below are multiples of this number.
constexpr size_t kLeaves = 4;

std::string Hex(double v)
{
    // "%a" writes a finite double in hexadecimal without rounding, so two different values never
    // share a text, and even 0 and -0 differ. The longest such text has 24 characters, well within
    // the buffer.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}
std::string Describe(const TvVector& v) { return "(" + Hex(v.x) + " " + Hex(v.y) + " " + Hex(v.z) + ")"; }
std::string Describe(const TvUVWQuad& q) { return Describe(q.a) + Describe(q.b) + Describe(q.c) + Describe(q.d); }

// Everything of an object and below it, exactly, to see whether a build changed any of it.
std::string Describe(const host::Object& o)
{
    // The container adds only the number of its values, while points, polygons, names and UVs
    // below are written out in full. Tests take this text before and after a build and compare the
    // two.
    std::string s = std::to_string(o.type()) + " '" + o.name() + "' values " + std::to_string(o.container().values().size());
    if (const auto* p = dynamic_cast<const host::PolygonObject*>(&o)) {
        s += " points";
        for (const TvVector& v : p->points().span()) s += Describe(v);
        s += " polygons";
        for (const TvPolygon& q : p->polygons().span())
            s += " " + std::to_string(q.a) + "," + std::to_string(q.b) + "," + std::to_string(q.c) + "," + std::to_string(q.d);
    }
    // Tags are listed in order with type and name, so a tag that a build attached to the user's
    // child would change the text even if the mesh stayed the same.
    for (const auto& t : o.tags()) {
        s += " tag " + std::to_string(t->type()) + " '" + t->name() + "'";
        if (const auto* u = dynamic_cast<const host::UVWTag*>(t.get()))
            for (const TvUVWQuad& q : u->quads().span()) s += Describe(q);
    }
    // The brackets keep the nesting visible: a grandchild reads differently from a second child.
    for (const auto& c : o.children()) s += " [" + Describe(*c) + "]";
    return s;
}

// Nodes in an object's hierarchy: the object, its tags and everything below.
int64_t CountNodes(const host::Object& o)
{
    // Tests compare this with the growth of host::LiveNodes() over a build. A null object above
    // two meshes with two tags each counts 1 + 3 + 3 = 7, and a larger growth would mean that the
    // build left something behind.
    int64_t n = 1 + static_cast<int64_t>(o.tags().size());
    for (const auto& c : o.children()) n += CountNodes(*c);
    return n;
}

// Null when the object has no UVW tag, since a dynamic_cast of a null pointer gives null again.
const host::UVWTag* UVW(const host::PolygonObject& o) { return dynamic_cast<const host::UVWTag*>(o.FindTag(TV_TYPE_UVW_TAG)); }

// Compares the exact texts, so there is no tolerance. Expected values must go through the same
// rounding as the build's own.
bool Same(const TvUVWQuad& a, const TvUVWQuad& b) { return Describe(a) == Describe(b); }

// Every leaf polygon's UVs, in order.
std::vector<TvUVWQuad> LeafUVs(const host::Object* result)
{
    const host::PolygonObject* leaves = FindLeaves(result);
    // A missing mesh or tag gives an empty list, so the caller's size check fails with a message
    // and no null pointer is followed.
    if (leaves == nullptr) return {};
    const host::UVWTag* tag = UVW(*leaves);
    if (tag == nullptr) return {};
    return {tag->quads().span().begin(), tag->quads().span().end()};
}

// Whether every leaf polygon carries `expected[i % expected.size()]`.
void ExpectLeafUVs(const host::Object* result, const std::vector<TvUVWQuad>& expected, size_t polygons_per_leaf)
{
    const std::vector<TvUVWQuad> got = LeafUVs(result);
    // The size is asserted first because the loop relies on it. An ASSERT in a helper leaves only
    // the helper, so the calling test goes on with its remaining checks.
    ASSERT_EQ(got.size(), kLeaves * polygons_per_leaf);
    // The expected list repeats from leaf to leaf. With two entries and two polygons a leaf there
    // are 8 polygons, and polygon 5, the second one of the third leaf, is compared with entry 1.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(Same(got[i], expected[i % expected.size()]))
            << "leaf polygon " << i << ": " << Describe(got[i]) << " expected " << Describe(expected[i % expected.size()]);
}

TEST(LeafShape, WithoutChildrenEveryLeafIsTheBuiltInQuadWithItsUVs)
{
    auto g = SmallTree();
    // The pointer is borrowed. No test deletes a result, because it is freed with the generator,
    // and a later build may replace it.
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    const host::PolygonObject* leaves = FindLeaves(result);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->points().size(), kLeaves * 4);
    EXPECT_EQ(leaves->polygons().size(), kLeaves);
    ExpectLeafUVs(result, {kQuadUVs}, 1);
}

TEST(LeafShape, APolygonChildWithUVsLendsThemUnchanged)
{
    const TvUVWQuad first{{0.1, 0.2, 0}, {0.3, 0.4, 0}, {0.5, 0.6, 0}, {0.7, 0.8, 0}};
    // The last two corners are equal because this entry belongs to the triangle {3, 2, 4, 4},
    // which repeats its third point as the fourth.
    const TvUVWQuad second{{0.9, 0.1, 0}, {0.2, 0.3, 0}, {0.4, 0.4, 0}, {0.4, 0.4, 0}};
    auto g = SmallTree();
    g->AppendChild(
        MakeShape({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 1}, {2, 5, 0}}, {{0, 1, 2, 3}, {3, 2, 4, 4}}, {first, second}));
    // The reference is taken after the append, so the checks at the end can tell both that the
    // child has the same contents and that it is still the very same object under the generator.
    host::Object& child = *g->first_child();
    child.set_name("leaf");
    const std::string before = Describe(child);

    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    // Five points a leaf, 20 in all: the child's own points replace the four of the quad.
    EXPECT_EQ(FindLeaves(result)->points().size(), kLeaves * 5);
    ExpectLeafUVs(result, {first, second}, 2);
    EXPECT_EQ(Describe(child), before);
    EXPECT_EQ(g->first_child(), &child);
}

TEST(LeafShape, TheFirstUVWTagOfTheChildCounts)
{
    const TvUVWQuad first{{0.25, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.75, 0}, {0.25, 0.75, 0}};
    auto g = SmallTree();
    auto shape = MakeShape({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{0, 1, 2, 3}});
    // A tag of another type comes first, so the search has to pass over it to reach the UVs.
    shape->AttachTag(host::MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, 0));
    auto uvw = host::UVWTag::Make(1);
    uvw->quads()[0] = first;
    shape->AttachTag(std::move(uvw));
    auto later = host::UVWTag::Make(1);
    // The second UVW tag holds the built-in quad's values. If a build took the last tag, or fell
    // back to the quad, the comparison with `first` would fail.
    later->quads()[0] = kQuadUVs;
    shape->AttachTag(std::move(later));
    g->AppendChild(std::move(shape));
    const std::string before = Describe(*g->first_child());
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    ExpectLeafUVs(result, {first}, 1);
    EXPECT_EQ(Describe(*g->first_child()), before);
}

TEST(LeafShape, APolygonChildWithoutUVsGetsPlanarOnesAndKeepsWithoutATag)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape({{-5, 0, 0}, {5, 0, 0}, {5, 10, 0}, {-5, 10, 0}}, {{0, 1, 2, 3}}));
    const std::string before = Describe(*g->first_child());
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    // The square is 10 wide and 10 high, so u is (x + 5) / 10 and v is 1 - y / 10. Point (-5, 0)
    // becomes (0, 1) and point (5, 10) becomes (1, 0): v runs against y.
    ExpectLeafUVs(result, {TvUVWQuad{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}}, 1);
    // The text lists tags, so this also shows that the planar UVs were not attached to the child
    // itself.
    EXPECT_EQ(Describe(*g->first_child()), before);
}

TEST(LeafShape, PlanarUVsSpanTheExtentOfEveryPointAndIgnoreDepth)
{
    // The extent is that of all points, those no polygon names included.
    auto g = SmallTree();
    // The last two points belong to no polygon but stretch x and y to the range -2 to 8. The
    // differing z values 7 and -3 must have no effect.
    g->AppendChild(MakeShape({{0, 0, 7}, {2, 0, -3}, {2, 4, 0}, {8, 8, 0}, {-2, -2, 0}}, {{0, 1, 2, 2}}));
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    // The quotients are rounded to float before they are subtracted from 1, and the comparison is
    // exact, so the casts must stay. Point (0, 0) gives u = 2/10 and v = 1 - 2/10; point (2, 4)
    // gives u = 4/10 and v = 1 - 6/10.
    const TvReal u0 = static_cast<float>(2.0 / 10), u1 = static_cast<float>(4.0 / 10), v2 = static_cast<float>(6.0 / 10);
    const TvReal v0 = static_cast<float>(2.0 / 10);
    ExpectLeafUVs(result, {TvUVWQuad{{u0, 1 - TvReal(v0), 0}, {u1, 1 - TvReal(v0), 0}, {u1, 1 - v2, 0}, {u1, 1 - v2, 0}}}, 1);
}

// Shapes without an extent in x or y, or with fewer than two points: no UV is computed.
struct FlatCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its suite.
    const char* what;
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons;
};

// GoogleTest finds this overload by its argument type and prints the short name in messages
// instead of the raw contents of the struct.
void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.what; }

class FlatShape : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatShape, GivesLeavesTheContentsOfANewTag)
{
    const FlatCase& c = GetParam();
    auto g = SmallTree();
    g->AppendChild(MakeShape(c.points, c.polygons));
    const std::string before = Describe(*g->first_child());
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    // One zero entry serves for all polygons, as the expected list repeats. Leaves are still
    // built, and only their UVs stay at the values of a new tag.
    ExpectLeafUVs(result, {kNoUVs}, c.polygons.size());
    EXPECT_EQ(Describe(*g->first_child()), before);
}

// The first two cases lack an extent in just one direction: every y is 3, then every x is 1.
// OnePoint has a single point that both its polygons name with valid indices, and OnePlace has two
// points in the same spot.
INSTANTIATE_TEST_SUITE_P(Shapes, FlatShape,
                         ::testing::Values(FlatCase{"OneHeight", {{-5, 3, 0}, {5, 3, 0}, {5, 3, 2}, {-5, 3, 2}}, {{0, 1, 2, 3}}},
                                           FlatCase{"OneWidth", {{1, 0, 0}, {1, 4, 0}, {1, 4, 2}}, {{0, 1, 2, 2}}},
                                           FlatCase{"OnePoint", {{3, 4, 5}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
                                           FlatCase{"OnePlace", {{3, 4, 5}, {3, 4, 5}}, {{0, 1, 1, 0}}}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(LeafShape, OnlyTheFirstChildIsLookedAt)
{
    auto g = SmallTree();
    // The first child is no polygon object, which alone decides for the built-in quad. The mesh
    // below it and the mesh after it are both usable shapes, but three points a leaf would show
    // that one of them was taken.
    g->AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT));
    g->first_child()->AppendChild(MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}}));
    g->AppendChild(MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}}));
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FindLeaves(result)->points().size(), kLeaves * 4) << "the built-in quad's four points a leaf";
    ExpectLeafUVs(result, {kQuadUVs}, 1);
}

// Which objects received a message, told apart by what they are while they still exist.
class MessageLog {
public:
    // Messages sent before the log exists are not recorded, so tests create it after the tree is
    // set up. It keeps a reference to the generator, which must outlive it; declared after the
    // tree, the log is destroyed first.
    explicit MessageLog(const host::Object& generator)
    {
        host::WatchMessages([this, &generator](const host::Object& o, int32_t type) {
            std::string who = "other";
            if (&o == &generator) who = "generator";
            else if (const host::Tag* t = o.FindTag(TV_TYPE_POLYGON_SELECTION_TAG)) who = t->name() == "tree" ? "wood" : "leaves";
            log_.push_back(who + " " + std::to_string(type));
        });
    }
    // Takes the callback away again, since it holds a pointer to this log and would otherwise be
    // called after the log is gone.
    ~MessageLog() { host::WatchMessages({}); }
    const std::vector<std::string>& log() const { return log_; }

private:
    std::vector<std::string> log_;
};

// The order matters: both meshes hear of the build before the generator does. The list is the same
// whether or not a part is shown, so hidden parts are told as well.
const std::vector<std::string> kNotified = {"wood 5", "leaves 5", "generator 5"};

TEST(Result, HoldsTheWoodAndThenTheLeavesUnderANullObject)
{
    auto g = SmallTree();
    // Taken after the tree is made, so the generator itself is already counted and the difference
    // after the build is the result alone.
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type(), TV_TYPE_NULL_OBJECT);
    ASSERT_EQ(result->children().size(), 2u);
    EXPECT_EQ(result->children()[0]->name(), "Tolvo");
    // The two escaped bytes are the UTF-8 form of one letter. The second escape ends before the t,
    // which is no hexadecimal digit.
    EXPECT_EQ(result->children()[1]->name(), "Bl\xC3\xA4tter");
    EXPECT_EQ(messages.log(), kNotified);
    EXPECT_EQ(host::LiveNodes(), before + CountNodes(*result)) << "the quad and its tag are freed";
}

TEST(Result, WithoutWoodHoldsTheLeavesAloneAndTheWoodIsFreedAfterItsMessage)
{
    auto g = SmallTree();
    // Hides the wood without stopping its making: it still gets its message below but is neither
    // in the result nor among the live nodes afterwards.
    host::SetParameter(*g, ID::TREE_SHOW_WOOD, false);
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->children().size(), 1u);
    EXPECT_EQ(result->children()[0]->name(), "Bl\xC3\xA4tter");
    EXPECT_EQ(messages.log(), kNotified);
    EXPECT_EQ(host::LiveNodes(), before + CountNodes(*result));
}

TEST(Result, WithoutLeavesHoldsTheWoodAlone)
{
    auto g = SmallTree();
    host::SetParameter(*g, ID::TREE_SHOW_LEAVES, false);
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->children().size(), 1u);
    EXPECT_EQ(result->children()[0]->name(), "Tolvo");
    EXPECT_EQ(messages.log(), kNotified);
    EXPECT_EQ(host::LiveNodes(), before + CountNodes(*result));
}

TEST(Result, WithNeitherIsAnEmptyNullObject)
{
    auto g = SmallTree();
    host::SetParameter(*g, ID::TREE_SHOW_WOOD, false);
    host::SetParameter(*g, ID::TREE_SHOW_LEAVES, false);
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type(), TV_TYPE_NULL_OBJECT);
    EXPECT_TRUE(result->children().empty());
    EXPECT_TRUE(result->tags().empty());
    EXPECT_EQ(messages.log(), kNotified);
    // Just the null object is left over. Both meshes were made and told, then freed with their
    // tags.
    EXPECT_EQ(host::LiveNodes(), before + 1);
}

TEST(Result, ATreeWithoutLeavesIsNothingAndLeavesNothingBehind)
{
    auto g = SmallTree();
    // Having no leaves differs from hiding them: a count of 0 ends the build without a result or a
    // message, while TREE_SHOW_LEAVES set to false still yields the wood.
    host::SetParameter(*g, ID::LEAF_COUNT, int32_t{0});
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    EXPECT_TRUE(messages.log().empty());
    EXPECT_EQ(host::LiveNodes(), before);
}

TEST(Result, StoresTheVersionText)
{
    auto g = SmallTree();
    host::BuildGenerator(*g);
    EXPECT_EQ(g->container().GetString(ID::TREE_VERSION), std::string(kTolvoVersion));
#if TOLVO_EDITION == 120
    EXPECT_EQ(std::string(kTolvoVersion), "Version 1.20");
#else
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the beginning of the text. What stands between the angle brackets is left open.
    EXPECT_EQ(std::string(kTolvoVersion).rfind("Version 2.00 <", 0), 0u);
    EXPECT_EQ(std::string(kTolvoVersion).back(), '>');
#endif
}

TEST(Cache, ASecondRequestWithoutAChangeAnswersTheSameResultAndWritesNothing)
{
    auto g = SmallTree();
    const host::Object* first = host::BuildGenerator(*g);
    ASSERT_NE(first, nullptr);
    // Set writes straight into the container and does not count as a change, unlike
    // host::SetParameter. A build would overwrite both values, so they reveal whether one took
    // place.
    g->container().Set(ID::TREE_VERSION, std::string("by hand"));
    g->container().Set(ID::TREE_BBOX_MIN, TvVector{1, 2, 3});
    const host::Container before = g->container();
    const int64_t live = host::LiveNodes();

    // The same pointer, the untouched container and the unchanged node count together show that
    // the first result was handed out again.
    EXPECT_EQ(host::BuildGenerator(*g), first);
    EXPECT_TRUE(g->container() == before);
    EXPECT_EQ(host::LiveNodes(), live);
}

// Changes that make the next request build anew.
struct ChangeCase {
    const char* what;
    // A plain function pointer, so the lambdas given as cases must not capture anything.
    void (*change)(host::Object& generator);
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class Rebuild : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Rebuild, FollowsAChangeOfParametersOrChildren)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape({{-5, 0, 0}, {5, 0, 0}, {5, 10, 0}, {-5, 10, 0}}, {{0, 1, 2, 3}}));
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    // The marker is written after the first build and before the change. If the second request
    // were answered from the cache, the text would still be "by hand" at the end.
    g->container().Set(ID::TREE_VERSION, std::string("by hand"));
    GetParam().change(*g);
    host::BuildGenerator(*g);
    EXPECT_EQ(g->container().GetString(ID::TREE_VERSION), std::string(kTolvoVersion));
}

// Setting LEAF_COUNT to the 3 it already has is listed on purpose: the act of setting counts, not
// a difference in value. Changes to the child's data and below the child count as well as those to
// the list of children.
INSTANTIATE_TEST_SUITE_P(
    Changes, Rebuild,
    ::testing::Values(ChangeCase{"ParameterSet", [](host::Object& g) { host::SetParameter(g, ID::LEAF_SIZE, TvReal(2)); }},
                      ChangeCase{"ParameterSetToItsValue",
                                 [](host::Object& g) { host::SetParameter(g, ID::LEAF_COUNT, int32_t{3}); }},
                      ChangeCase{"ParameterRemoved", [](host::Object& g) { host::RemoveParameter(g, ID::TREE_JITTER); }},
                      ChangeCase{"ChildAdded", [](host::Object& g) { g.AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT)); }},
                      ChangeCase{"ChildRemoved", [](host::Object& g) { g.RemoveChild(g.first_child()); }},
                      ChangeCase{"ChildChanged", [](host::Object& g) { g.first_child()->MarkDataChanged(); }},
                      ChangeCase{"GrandchildAdded",
                                 [](host::Object& g) { g.first_child()->AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT)); }}),
    [](const auto& test) { return std::string(test.param.what); });

// A plain TEST reports under "Rebuild", while the parameterised tests above report under
// "Changes/Rebuild", which matters when filtering.
TEST(Rebuild, AChangedChildShapeShowsInTheLeaves)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape({{-5, 0, 0}, {5, 0, 0}, {5, 10, 0}}, {{0, 1, 2, 2}}));
    ASSERT_EQ(FindLeaves(host::BuildGenerator(*g))->points().size(), kLeaves * 3);
    // With the triangle gone the built-in quad comes back, and the leaves go from 12 points to 16.
    // The result of the first build must not be used from here on.
    g->RemoveChild(g->first_child());
    ASSERT_EQ(FindLeaves(host::BuildGenerator(*g))->points().size(), kLeaves * 4);
}

void ExpectDimension(host::Object& g, TvVector centre, TvVector half, double tolerance = 0)
{
    // Starts from values that no test expects, so a query that writes nothing fails. With the
    // default tolerance of 0 the comparison is exact.
    TvVector mp{9, 9, 9}, rad{9, 9, 9};
    host::CallGetDimension(g, &mp, &rad);
    EXPECT_NEAR(mp.x, centre.x, tolerance);
    EXPECT_NEAR(mp.y, centre.y, tolerance);
    EXPECT_NEAR(mp.z, centre.z, tolerance);
    EXPECT_NEAR(rad.x, half.x, tolerance);
    EXPECT_NEAR(rad.y, half.y, tolerance);
    EXPECT_NEAR(rad.z, half.z, tolerance);
}

TEST(Dimension, IsNothingBeforeTheFirstBuild)
{
    auto g = tolvo_test::NewTolvo();
    ExpectDimension(*g, {0, 0, 0}, {0, 0, 0});
}

TEST(Dimension, IsCentreAndHalfSizeOfTheStoredBox)
{
    auto g = tolvo_test::NewTolvo();
    // No build takes place here: the query works from the two stored corners alone. The centre is
    // (min + max) / 2 and the half size (max - min) / 2, so y from 0 to 100 gives 50 and 50.
    g->container().Set(ID::TREE_BBOX_MIN, TvVector{-10, 0, -10});
    g->container().Set(ID::TREE_BBOX_MAX, TvVector{10, 100, 10});
    ExpectDimension(*g, {0, 50, 0}, {10, 50, 10});
}

TEST(Dimension, FollowsTheBoxOfTheBuild)
{
    // A four-sided trunk of radius 10 and height 100, without its leaves in the box.
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, ID::TREE_LEVELS, int32_t{1});
    host::SetParameter(*g, ID::TREE_SEGMENTS, int32_t{1});
    host::SetParameter(*g, ID::TREE_BRANCHES, int32_t{0});
    // With four sides the expected box reaches the full radius in both x and z, which means the
    // ring's corners lie on the axes. Another number of sides may not reach 10 in every direction.
    host::SetParameter(*g, ID::TREE_SIDES, int32_t{4});
    host::SetParameter(*g, ID::TREE_RADIUS, TvReal(10));
    host::SetParameter(*g, ID::TREE_LENGTH, TvReal(100));
    // Bend and gravity are switched off to keep the trunk straight; otherwise the top would move
    // and the box would no longer be exactly 100 high.
    host::SetParameter(*g, ID::TREE_BEND_X, TvReal(0));
    host::SetParameter(*g, ID::TREE_BEND_Z, TvReal(0));
    host::SetParameter(*g, ID::TREE_GRAVITY, TvReal(0));
    host::SetParameter(*g, ID::TREE_SHOW_LEAVES, false);
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    const TvVector lo = g->container().GetVector(ID::TREE_BBOX_MIN, {});
    const TvVector hi = g->container().GetVector(ID::TREE_BBOX_MAX, {});
    EXPECT_NEAR(lo.x, -10, 1e-5);
    EXPECT_NEAR(lo.y, 0, 1e-5);
    EXPECT_NEAR(lo.z, -10, 1e-5);
    EXPECT_NEAR(hi.x, 10, 1e-5);
    EXPECT_NEAR(hi.y, 100, 1e-5);
    EXPECT_NEAR(hi.z, 10, 1e-5);
    ExpectDimension(*g, {0, 50, 0}, {10, 50, 10}, 1e-5);
}

TEST(Dimension, AfterAFailedBuildIsTheStartBox)
{
    auto g = SmallTree();
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    host::SetParameter(*g, ID::LEAF_COUNT, int32_t{0});
    ASSERT_EQ(host::BuildGenerator(*g), nullptr);
    // The start box is inside out, with its minimum above its maximum. The failed build has
    // already replaced the box of the good one, so the old size is not kept.
    EXPECT_EQ(g->container().GetVector(ID::TREE_BBOX_MIN, {}).x, 1000000);
    EXPECT_EQ(g->container().GetVector(ID::TREE_BBOX_MAX, {}).x, -1000000);
    // The centre is (1000000 - 1000000) / 2 = 0 and the half size (-1000000 - 1000000) / 2 =
    // -1000000, so after a failed build the query answers with a negative size.
    ExpectDimension(*g, {0, 0, 0}, {-1000000, -1000000, -1000000});
}

TEST(Dimension, AfterABuildWithoutMemoryForTheLeafShapeIsTheStartBox)
{
    auto g = SmallTree();
    ASSERT_NE(host::BuildGenerator(*g), nullptr);
    // A changed parameter is needed here, as the request would otherwise be answered from the
    // cache and allocate nothing.
    host::SetParameter(*g, ID::LEAF_SIZE, TvReal(2));
    host::FailAllocationsAfter(0); // the built-in quad is the first thing a build makes
    const host::Object* result = host::BuildGenerator(*g);
    host::ClearAllocationFailure();
    ASSERT_EQ(result, nullptr);
    ExpectDimension(*g, {0, 0, 0}, {-1000000, -1000000, -1000000});
}

// Polygons that name points the shape does not have are left out; the others make the leaves,
// each with its own UVs.
struct MendCase {
    const char* what;
    TvPolygon bad;
};

void PrintTo(const MendCase& c, std::ostream* os) { *os << c.what; }

class Mend : public ::testing::TestWithParam<MendCase> {};

// Its valid indices are 0 to 3; the Mend cases are chosen against that count.
const std::vector<TvVector> kSquare = {{-5, 0, 0}, {5, 0, 0}, {5, 10, 0}, {-5, 10, 0}};
const TvUVWQuad kUV0{{0.1, 0.1, 0}, {0.2, 0.1, 0}, {0.2, 0.2, 0}, {0.1, 0.2, 0}};
// The value 9 occurs in no other UV here, so an entry that outlives its dropped polygon is easy to
// spot in a failure.
const TvUVWQuad kUVBad{{9, 9, 0}, {9, 9, 0}, {9, 9, 0}, {9, 9, 0}};
const TvUVWQuad kUV2{{0.5, 0.5, 0}, {0.6, 0.5, 0}, {0.6, 0.6, 0}, {0.5, 0.6, 0}};

// Every leaf polygon names only the points of its own leaf.
void ExpectPolygonsWithinTheirLeaf(const host::Object* result, size_t points_per_leaf, size_t polygons_per_leaf)
{
    const host::PolygonObject* leaves = FindLeaves(result);
    ASSERT_NE(leaves, nullptr);
    ASSERT_EQ(leaves->points().size(), kLeaves * points_per_leaf);
    ASSERT_EQ(leaves->polygons().size(), kLeaves * polygons_per_leaf);
    for (size_t i = 0; i < leaves->polygons().size(); ++i) {
        const TvPolygon& p = leaves->polygons()[i];
        // The division has to come first, as it finds the leaf. With 2 polygons and 4 points a
        // leaf, polygon 5 belongs to leaf 5 / 2 = 2, whose points start at 8, so its corners must
        // lie in 8 to 11.
        const int64_t first = static_cast<int64_t>(i / polygons_per_leaf * points_per_leaf);
        for (int32_t index : {p.a, p.b, p.c, p.d}) {
            EXPECT_GE(index, first) << "polygon " << i;
            EXPECT_LT(index, first + static_cast<int64_t>(points_per_leaf)) << "polygon " << i;
        }
    }
}

TEST_P(Mend, LeavesOutPolygonsThatNamePointsTheShapeLacks)
{
    auto g = SmallTree();
    // The bad polygon stands in the middle, so the one after it moves from place 1 + 1 to place 1
    // and must bring its own UVs along. Dropping the last UV entry instead would pair it with
    // kUVBad.
    g->AppendChild(MakeShape(kSquare, {{0, 1, 2, 3}, GetParam().bad, {3, 2, 1, 0}}, {kUV0, kUVBad, kUV2}));
    const std::string before = Describe(*g->first_child());
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    ExpectPolygonsWithinTheirLeaf(result, 4, 2);
    ExpectLeafUVs(result, {kUV0, kUV2}, 2);
    EXPECT_EQ(Describe(*g->first_child()), before);
}

TEST_P(Mend, GivesTheSoundPolygonsOfAShapeWithoutUVsTheirPlanarUVs)
{
    auto g = SmallTree();
    // Bad polygons stand before and after the good one, so both the shift to the front and the cut
    // at the end are covered.
    g->AppendChild(MakeShape(kSquare, {GetParam().bad, {0, 1, 2, 3}, GetParam().bad}));
    const std::string before = Describe(*g->first_child());
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    ExpectPolygonsWithinTheirLeaf(result, 4, 1);
    ExpectLeafUVs(result, {TvUVWQuad{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}}, 1);
    EXPECT_EQ(Describe(*g->first_child()), before);
}

TEST_P(Mend, AnswersNothingWhenNoPolygonIsSound)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape(kSquare, {GetParam().bad, GetParam().bad}, {kUVBad, kUVBad}));
    const int64_t before = host::LiveNodes();
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    // The working copy of the shape must be gone as well, although the build stopped halfway.
    EXPECT_EQ(host::LiveNodes(), before);
}

// The first four cases spoil one corner each, in turn d, b, a and c, so a check that skips a
// corner is noticed. AtCount uses 4, the first index past the square's last point.
INSTANTIATE_TEST_SUITE_P(Polygons, Mend,
                         ::testing::Values(MendCase{"Negative", {0, 1, 2, -1}}, MendCase{"AtCount", {0, 4, 2, 3}},
                                           MendCase{"Huge", {kIntMax, 1, 2, 3}}, MendCase{"Lowest", {0, 1, kIntMin, 3}},
                                           MendCase{"AllCorners", {-1, 4, kIntMax, kIntMin}}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(Mend, AShapeWithPolygonsButNoPointsAnswersNothing)
{
    // Without points even index 0 is out of range, so no polygon survives. Both ways are tried
    // because a shape with its own UVs and one that needs planar ones are handled differently.
    for (bool with_uvs : {false, true}) {
        auto g = SmallTree();
        g->AppendChild(with_uvs ? MakeShape({}, {{0, 0, 0, 0}, {0, 1, 2, 3}}, {kUV0, kUV2})
                                : MakeShape({}, {{0, 0, 0, 0}, {0, 1, 2, 3}}));
        const int64_t before = host::LiveNodes();
        EXPECT_EQ(host::BuildGenerator(*g), nullptr);
        EXPECT_EQ(host::LiveNodes(), before);
    }
}

TEST(Mend, AShapeWithoutPolygonsAnswersNothing)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape(kSquare, {}));
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
}

TEST(Mend, AUVTagShorterThanThePolygonsGivesTheRestNewEntries)
{
    auto g = SmallTree();
    g->AppendChild(MakeShape(kSquare, {{0, 1, 2, 3}, {3, 2, 1, 0}}, {kUV0}));
    const host::Object* result = host::BuildGenerator(*g);
    ASSERT_NE(result, nullptr);
    // The tag has one entry for two polygons: the first keeps its own UVs and the second gets
    // zeros, not planar UVs, because a tag was present.
    ExpectLeafUVs(result, {kUV0, kNoUVs}, 2);
}

// Leaf shapes a build is swept over while allocations fail one after another.
struct SweepCase {
    const char* what;
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons;
    std::vector<TvUVWQuad> uvw;
    // When false no child is attached, the three lists above are not used, and the build falls
    // back to the built-in quad.
    bool child;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.what; }

class AllocationFailure : public ::testing::TestWithParam<SweepCase> {};

std::unique_ptr<host::Object> SweepTree(const SweepCase& c)
{
    auto g = SmallTree();
#if TOLVO_EDITION != 120
    // Outside edition 120 the tree also grows roots, so a build with them is swept too.
    host::SetParameter(*g, ID::ROOT_ENABLE, true);
    host::SetParameter(*g, ID::ROOT_LEVELS, int32_t{2});
    host::SetParameter(*g, ID::ROOT_SEGMENTS, int32_t{1});
    host::SetParameter(*g, ID::ROOT_BRANCHES, int32_t{2});
#endif
    if (c.child) g->AppendChild(MakeShape(c.points, c.polygons, c.uvw));
    return g;
}

TEST_P(AllocationFailure, FreesEverythingAndAnswersNothingOrAWholeResult)
{
    const int64_t start = host::LiveNodes();
    int64_t allocations = -1;
    // Each round lets k allocations through and refuses what follows. The first round without a
    // refusal ends the loop, and its k is the number of allocations a full build makes. The limit
    // of 1000 only stops a sweep that would never end.
    for (int64_t k = 0; k < 1000 && allocations < 0; ++k) {
        auto g = SweepTree(GetParam());
        const int64_t before = host::LiveNodes();
        host::FailAllocationsAfter(k);
        const host::Object* result = host::BuildGenerator(*g);
        host::ClearAllocationFailure();
        // Read after the failure mode is cleared, so the count of refusals has to survive the
        // clearing.
        const bool refused = host::RefusedAllocations() != 0;
        if (!refused) allocations = k;

        // A missing result is allowed only if something was refused. The reverse does not hold: a
        // build may get over a refusal, but then its result must be complete, with both meshes,
        // their UVs and their selection tags.
        if (result == nullptr) {
            EXPECT_TRUE(refused) << k;
            EXPECT_EQ(host::LiveNodes(), before) << "after " << k << " allocations";
        } else {
            EXPECT_EQ(host::LiveNodes(), before + CountNodes(*result)) << "after " << k << " allocations";
            EXPECT_EQ(result->type(), TV_TYPE_NULL_OBJECT);
            ASSERT_EQ(result->children().size(), 2u) << k;
            for (const auto& part : result->children()) {
                const auto* mesh = dynamic_cast<const host::PolygonObject*>(part.get());
                ASSERT_NE(mesh, nullptr);
                ASSERT_NE(UVW(*mesh), nullptr) << k;
                // One UV entry for each polygon, so a tag made for the wrong number of polygons is
                // noticed.
                EXPECT_EQ(UVW(*mesh)->quads().size(), mesh->polygons().size()) << k;
                EXPECT_NE(mesh->FindTag(TV_TYPE_POLYGON_SELECTION_TAG), nullptr) << k;
            }
        }
        if (k == 0) {
            EXPECT_EQ(result, nullptr) << "nothing could be made";
        }
        // Frees the generator together with any result, so the count must be back at its value
        // from before the tree was made.
        g.reset();
        EXPECT_EQ(host::LiveNodes(), start) << "after " << k << " allocations";
    }
    // Also fails if the limit was reached, since allocations then still is -1.
    ASSERT_GT(allocations, 0);

    // The last allocation of a build is its result null object.
    auto g = SweepTree(GetParam());
    const int64_t before = host::LiveNodes();
    MessageLog messages(*g);
    // If a build makes N allocations, N - 1 go through and exactly one is refused. By then both
    // meshes exist and must be freed again, and the empty log shows that messages are sent only
    // once the result object has been made.
    host::FailAllocationsAfter(allocations - 1);
    const host::Object* result = host::BuildGenerator(*g);
    host::ClearAllocationFailure();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(host::RefusedAllocations(), 1);
    EXPECT_TRUE(messages.log().empty());
    EXPECT_EQ(host::LiveNodes(), before);
}

// Index 9 lies past the square's four points, so the last two cases also run through the mending,
// with the bad polygon once after and once before the good one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AllocationFailure,
    ::testing::Values(SweepCase{"BuiltInQuad", {}, {}, {}, false},
                      SweepCase{"ChildWithUVs", kSquare, {{0, 1, 2, 3}}, {kUV0}, true},
                      SweepCase{"ChildWithPlanarUVs", kSquare, {{0, 1, 2, 3}}, {}, true},
                      SweepCase{"MendedChildWithUVs", kSquare, {{0, 1, 2, 3}, {0, 1, 2, 9}}, {kUV0, kUVBad}, true},
                      SweepCase{"MendedChildWithPlanarUVs", kSquare, {{0, 1, 2, 9}, {0, 1, 2, 3}}, {}, true}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(Ownership, EveryNodeIsFreedWithTheGenerator)
{
    const int64_t start = host::LiveNodes();
    {
        // One generator goes through replaced results, a hidden part, a removed child and a failed
        // build. The inner block ends its life before the nodes are counted.
        auto g = SmallTree();
        g->AppendChild(MakeShape(kSquare, {{0, 1, 2, 3}, {0, 1, 2, 7}}));
        host::BuildGenerator(*g);
        host::SetParameter(*g, ID::TREE_SHOW_WOOD, false);
        host::BuildGenerator(*g);
        g->RemoveChild(g->first_child());
        host::BuildGenerator(*g);
        host::SetParameter(*g, ID::LEAF_COUNT, int32_t{0});
        host::SetParameter(*g, ID::LEAF_SEGMENTS, int32_t{0});
        host::BuildGenerator(*g);
        host::SetParameter(*g, ID::LEAF_COUNT, int32_t{2});
        // After the failed build a count of 2 gives a result again, even with LEAF_SEGMENTS at 0.
        ASSERT_NE(host::BuildGenerator(*g), nullptr);
    }
    EXPECT_EQ(host::LiveNodes(), start);
}

#if TOLVO_EDITION == 120
TEST(Edition120, WithoutTheHostsGoAheadAnswersNothingAndLeavesNothingBehind)
{
    auto g = SmallTree();
    const int64_t before = host::LiveNodes();
    // The second argument withholds the go-ahead. The version text is stored all the same, and the
    // refusal is not kept as the answer: the next request builds although nothing was changed.
    EXPECT_EQ(host::BuildGenerator(*g, 0), nullptr);
    EXPECT_EQ(host::LiveNodes(), before);
    EXPECT_EQ(g->container().GetString(ID::TREE_VERSION), std::string("Version 1.20"));
    EXPECT_NE(host::BuildGenerator(*g), nullptr);
}
#endif

} // namespace
