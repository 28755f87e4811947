// How the host asks generators for their geometry: when it lets them rebuild, what it keeps,
// and that no two builds ever overlap.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"
#include "host/model/PluginObject.h"
#include "host/table/HostTable.h"

namespace {

// A generator of the simplest kind, which reaches the host only through the table as a plug-in
// does: it builds when the host says so, counts its builds, writes into its own container and
// answers a new null object (or nothing, when told to).
struct Counter {
    // Goes up once per real build, so a request answered from the cache leaves it as it was. Tests
    // read it to tell a rebuild from a cached answer.
    int builds = 0;
    bool answer_nothing = false;
};

// Both counters are shared by every Counter object in the file, so an overlap is seen even between
// builds of different objects. g_inside holds how many builds are running right now, g_overlaps
// how many began while another was running.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};

const TvHostTable& Table() { return *host::HostTable(); }

TvNode* CounterBuild(void* data, TvNode* op, TvHierarchyHelp* hh)
{
    const TvHostTable& t = Table();
    // Either answer is enough to build: a cache that needs rebuilding or dirty data. Only when
    // both are false does the request end here, with the build count untouched.
    if (!t.object_cache_needs_rebuild(op, hh) && !t.object_is_data_dirty(op, TV_DIRTY_DATA))
        return t.object_get_cached_result(op, hh);

    // fetch_add returns the value from before the addition: a build that is alone gets 0, one that
    // comes in while another runs gets 1 or more and is counted as an overlap.
    if (g_inside.fetch_add(1) != 0) ++g_overlaps;
    auto* counter = static_cast<Counter*>(data);
    ++counter->builds;
    TvContainer* bc = t.node_get_container(op);
    // The value differs on each build (1, then 2, and so on), so this is a real change to the
    // generator's own container. The host must not take it for a reason to build again.
    t.container_set_long(bc, 999, counter->builds);
    const TvVector box{1, 2, 3};
    t.container_set_vector(bc, 3000, &box);
    for (int i = 0; i < 200; ++i) std::this_thread::yield(); // room for another build to come in
    TvNode* result = counter->answer_nothing ? nullptr : t.object_alloc(TV_TYPE_NULL_OBJECT);
    // Leaving comes after the allocation, so the whole build, its writes and its new object
    // included, lies in the watched span.
    g_inside.fetch_sub(1);
    return result;
}

const host::RegisteredObject& CounterType()
{
    // Filled in once, on the first call, and kept until the program ends, so every Counter object
    // can refer to the same registration.
    static const host::RegisteredObject type = [] {
        host::RegisteredObject t;
        t.id = 1000001;
        t.name = "Counter";
        t.info = TV_OBJECT_GENERATOR;
        t.callbacks.size = sizeof(TvObjectCallbacks);
        // The Counter leaves alloc as a bare pointer without an owner. destroy takes it back into
        // a temporary unique_ptr, which deletes it at the end of that statement, so each alloc
        // needs exactly one destroy.
        t.callbacks.alloc = [](void*) -> void* { return std::make_unique<Counter>().release(); };
        t.callbacks.destroy = [](void* data) { std::unique_ptr<Counter>(static_cast<Counter*>(data)); };
        t.callbacks.get_virtual_objects = CounterBuild;
        return t;
    }();
    return type;
}

std::unique_ptr<host::Object> NewCounter() { return host::CreatePluginObject(CounterType()); }
// Valid only for objects made from CounterType, whose plug-in data is a Counter; the cast itself
// checks nothing.
Counter& CounterOf(host::Object& o) { return *static_cast<Counter*>(o.plugin_data()); }

// Whether the next request after `change` builds anew.
struct ChangeCase {
    // Also becomes the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* what;
    // A plain function pointer, so the lambdas given for it cannot capture; all they work on comes
    // in through the two arguments.
    void (*change)(host::Object& generator, host::Object& elsewhere);
    bool rebuilds;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class Dirty : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Dirty, DecidesWhetherTheNextRequestBuilds)
{
    auto g = NewCounter();
    auto elsewhere = NewCounter();
    // The changes rely on this setup: parameter 7 holding 1, a null object as child, and below it
    // a polygon object with three points.
    g->container().Set(7, int32_t{1});
    g->AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT));
    g->first_child()->AppendChild(host::PolygonObject::Make(3, 1));
    const host::Object* first = host::BuildGenerator(*g);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CounterOf(*g).builds, 1);

    GetParam().change(*g, *elsewhere);
    const host::Object* second = host::BuildGenerator(*g);
    EXPECT_EQ(CounterOf(*g).builds, GetParam().rebuilds ? 2 : 1);
    // The pointers are compared only when no build is expected. After a rebuild the first result
    // has been freed, and its address could even be used again.
    if (!GetParam().rebuilds) {
        EXPECT_EQ(second, first) << "the result it has";
    }
    // Once built, nothing is pending.
    host::BuildGenerator(*g);
    // The third request must add nothing: a case that rebuilds stays at 2, the others at 1. A
    // change is used up by the one build it causes.
    EXPECT_EQ(CounterOf(*g).builds, GetParam().rebuilds ? 2 : 1);
}

host::Object& Grandchild(host::Object& g) { return *g.first_child()->first_child(); }

// ParameterSetAgain stores the 1 that parameter 7 already holds and still expects a build, so
// setting counts as a change whatever the value. GrandchildMovedUp changes the tree twice, by
// removing and appending, yet one build answers both.
INSTANTIATE_TEST_SUITE_P(
    Changes, Dirty,
    ::testing::Values(
        ChangeCase{"Nothing", [](host::Object&, host::Object&) {}, false},
        ChangeCase{"ReadingParameters", [](host::Object& g, host::Object&) { (void)g.container().GetLong(7, 0); }, false},
        ChangeCase{"AnotherObjectChanged", [](host::Object&, host::Object& e) { host::SetParameter(e, 7, int32_t{2}); }, false},
        ChangeCase{"AMessage", [](host::Object& g, host::Object&) { host::CallMessage(g, TV_MSG_UPDATE, nullptr); }, false},
        ChangeCase{"ParameterSet", [](host::Object& g, host::Object&) { host::SetParameter(g, 7, int32_t{2}); }, true},
        ChangeCase{"ParameterSetAgain", [](host::Object& g, host::Object&) { host::SetParameter(g, 7, int32_t{1}); }, true},
        ChangeCase{"ParameterAdded", [](host::Object& g, host::Object&) { host::SetParameter(g, 8, std::string("x")); }, true},
        ChangeCase{"ParameterRemoved", [](host::Object& g, host::Object&) { host::RemoveParameter(g, 7); }, true},
        ChangeCase{"ChildAdded", [](host::Object& g, host::Object&) { g.AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT)); },
                   true},
        ChangeCase{"ChildRemoved", [](host::Object& g, host::Object&) { g.RemoveChild(g.first_child()); }, true},
        ChangeCase{"ChildParameterSet", [](host::Object& g, host::Object&) { host::SetParameter(*g.first_child(), 1, true); },
                   true},
        ChangeCase{"GrandchildPointsEdited",
                   [](host::Object& g, host::Object&) {
                       // The point is written straight into the array, not through a call such as
                       // SetParameter, so MarkDataChanged follows to report the edit.
                       static_cast<host::PolygonObject&>(Grandchild(g)).points()[0].x = 5;
                       Grandchild(g).MarkDataChanged();
                   },
                   true},
        ChangeCase{"GrandchildRemoved", [](host::Object& g, host::Object&) { g.first_child()->RemoveChild(&Grandchild(g)); },
                   true},
        ChangeCase{"GrandchildMovedUp",
                   [](host::Object& g, host::Object&) { g.AppendChild(g.first_child()->RemoveChild(&Grandchild(g))); }, true}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(Dirty, APlugInsOwnWritesDuringItsBuildAskForNoBuild)
{
    auto g = NewCounter();
    host::BuildGenerator(*g);
    // The first build stored its count, 1, under 999 and the box (1, 2, 3) under 3000, so y is 2.
    // The defaults, 0 and an empty vector, would show that the writes were lost.
    EXPECT_EQ(g->container().GetLong(999, 0), 1);
    EXPECT_EQ(g->container().GetVector(3000, {}).y, 2);
    host::BuildGenerator(*g);
    host::BuildGenerator(*g);
    EXPECT_EQ(CounterOf(*g).builds, 1);
}

TEST(Dirty, AGeneratorThatAnsweredNothingIsAskedAgain)
{
    auto g = NewCounter();
    CounterOf(*g).answer_nothing = true;
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    // A null answer is not kept as a result, so each of the two requests ran a build although
    // nothing changed between them.
    EXPECT_EQ(CounterOf(*g).builds, 2);
    CounterOf(*g).answer_nothing = false;
    EXPECT_NE(host::BuildGenerator(*g), nullptr);
    EXPECT_EQ(CounterOf(*g).builds, 3);
}

TEST(Cache, ANewResultReplacesAndFreesTheOldOne)
{
    auto g = NewCounter();
    // Taken after the generator is made, so the generator is part of the baseline and the one node
    // above it is the cached result.
    const int64_t live = host::LiveNodes();
    host::BuildGenerator(*g);
    EXPECT_EQ(host::LiveNodes(), live + 1);
    host::SetParameter(*g, 7, int32_t{3});
    const host::Object* second = host::BuildGenerator(*g);
    EXPECT_EQ(host::LiveNodes(), live + 1);
    EXPECT_EQ(g->cache(), second);
    CounterOf(*g).answer_nothing = true;
    host::SetParameter(*g, 7, int32_t{4});
    EXPECT_EQ(host::BuildGenerator(*g), nullptr);
    EXPECT_EQ(host::LiveNodes(), live) << "answering nothing leaves nothing cached";
}

TEST(Cache, AnObjectThatIsNoGeneratorHasNoGeometry)
{
    auto plain = host::MakeObject(TV_TYPE_NULL_OBJECT);
    EXPECT_EQ(host::BuildGenerator(*plain), nullptr);
}

TEST(BuildLock, BuildsOfManyObjectsOnManyThreadsNeverOverlap)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::unique_ptr<host::Object>> objects;
    for (int i = 0; i < kThreads; ++i) objects.push_back(NewCounter());
    // The counter belongs to the whole file, so what earlier tests left in it is cleared before
    // the threads start.
    g_overlaps = 0;
    {
        // A jthread joins when destroyed, so the end of this block waits for every thread. The
        // plain int build counts can then be read below without a race.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&object = *objects[i]] {
                for (int r = 0; r < kRounds; ++r) {
                    // Setting the parameter makes each round build, which is why every object ends
                    // at exactly 40 builds. Each thread touches only its own object, so the builds
                    // meet only inside the host.
                    host::SetParameter(object, 7, int32_t{r});
                    host::BuildGenerator(object);
                }
            });
    }
    EXPECT_EQ(g_overlaps.load(), 0);
    for (auto& o : objects) EXPECT_EQ(CounterOf(*o).builds, kRounds);
}

// The shape of a tree, enough to tell trees of different parameters apart.
std::string Shape(const host::Object* result)
{
    const host::PolygonObject* wood = tolvo_test::FindWood(result);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    if (wood == nullptr || leaves == nullptr) return "nothing";
    std::string s = std::to_string(wood->points().size()) + "/" + std::to_string(leaves->points().size());
    // Two wood points (0,0) and (1,0) with four leaf points give "2/4 0.000000,0.000000
    // 1.000000,0.000000". Leaves add only their number, and z is left out.
    for (const TvVector& p : wood->points().span()) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
}

TEST(BuildLock, TreesBuiltOnManyThreadsAreThoseBuiltOnOne)
{
    constexpr int kThreads = 6;
    auto setup = [](host::Object& g, int i) {
        // For i from 0 to 5 the levels run 1, 2, 3, 1, 2, 3 and the sides 3 to 8, so no two
        // objects share their parameters and a mix-up between threads can show.
        host::SetParameter(g, Otolvo::TREE_LEVELS, int32_t{1 + i % 3});
        host::SetParameter(g, Otolvo::TREE_BRANCHES, int32_t{i % 4});
        host::SetParameter(g, Otolvo::TREE_SIDES, int32_t{3 + i});
        host::SetParameter(g, Otolvo::LEAF_SEGMENTS, int32_t{i});
    };
    std::vector<std::string> expected;
    for (int i = 0; i < kThreads; ++i) {
        auto g = tolvo_test::NewTolvo();
        setup(*g, i);
        expected.push_back(Shape(host::BuildGenerator(*g)));
    }
    std::vector<std::unique_ptr<host::Object>> objects;
    for (int i = 0; i < kThreads; ++i) {
        objects.push_back(tolvo_test::NewTolvo());
        setup(*objects.back(), i);
    }
    // Sized before any thread starts, so the references the threads hold stay valid and each
    // thread appends to a vector of its own.
    std::vector<std::vector<std::string>> got(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&object = *objects[i], &out = got[i]] {
                for (int r = 0; r < 10; ++r) {
                    // Setting the same value again still asks for a build, so all ten rounds grow
                    // the tree anew. The expected trees never had this set, but Shape does not
                    // record where leaf points lie.
                    host::SetParameter(object, Otolvo::LEAF_SIZE, TvReal(1));
                    out.push_back(Shape(host::BuildGenerator(object)));
                }
            });
    }
    for (int i = 0; i < kThreads; ++i)
        for (const std::string& shape : got[i]) EXPECT_EQ(shape, expected[i]) << "object " << i;
}

} // namespace
