// Builds whose host refuses memory part of the way: every such build answers nothing and
// leaves nothing behind, until enough memory gives the whole result.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "tests/support/Trees.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"

#if TOLVO_EDITION != 120

namespace {

namespace P = Otolvo;

// make returns a new generator on each call, because every attempt must start from one that has
// not been built yet.
struct Case {
    const char* name;
    std::function<std::unique_ptr<host::Object>()> make;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A missing mesh counts as 0 polygons, so cases without wood or leaves compare like the others.
size_t Polygons(const host::PolygonObject* mesh) { return mesh != nullptr ? mesh->polygons().size() : 0; }

class AllocationFailure : public ::testing::TestWithParam<Case> {};

// Builds once without a limit, then again with 0, 1, 2 ... allocations allowed until a build
// succeeds. If a build needs 3, the rounds k = 0, 1 and 2 must return null and k = 3 must give the
// full result.
TEST_P(AllocationFailure, AnswersNothingAndLeaksNothingUntilTheBuildSucceeds)
{
    // The full result, for comparison with the first build that succeeds.
    auto reference = GetParam().make();
    const host::Object* full = host::BuildGenerator(*reference);
    ASSERT_NE(full, nullptr);
    const size_t wood_polygons = Polygons(tolvo_test::FindWood(full));
    const size_t leaf_polygons = Polygons(tolvo_test::FindLeaves(full));
    const size_t full_children = full->children().size();
    // Only the counts are kept from here on; full is not used once its generator is gone.
    reference.reset();

    bool succeeded = false;
    for (int64_t k = 0; k < 1000 && !succeeded; ++k) {
        SCOPED_TRACE(testing::Message() << "allocations allowed: " << k);
        // Taken outside the inner block, so the check after the block covers the generator as well
        // as whatever the build made.
        const int64_t nodes_before = host::LiveNodes();
        {
            auto g = GetParam().make();
            const int64_t nodes_with_generator = host::LiveNodes();
            // The limit starts after make, so only the build's own allocations use it up, and it
            // is lifted before the checks and the next round's make.
            host::FailAllocationsAfter(k);
            const host::Object* result = host::BuildGenerator(*g);
            const int64_t refused = host::RefusedAllocations();
            host::ClearAllocationFailure();
            if (result == nullptr) {
                // At least one refusal shows that the null answer came from lack of memory and not
                // from some other cause.
                EXPECT_GT(refused, 0);
                EXPECT_EQ(host::LiveNodes(), nodes_with_generator);
            } else {
                succeeded = true;
                EXPECT_EQ(refused, 0) << "a build succeeded although the host refused memory";
                EXPECT_EQ(result->children().size(), full_children);
                for (const host::PolygonObject* mesh : {tolvo_test::FindWood(result), tolvo_test::FindLeaves(result)}) {
                    if (mesh == nullptr) continue;
                    // Polygon counts alone would not show a mesh whose tags were lost, so the
                    // phong and selection tags are checked too.
                    EXPECT_EQ(tolvo_test::PhongsOf(*mesh).size(), 1u);
                    EXPECT_NE(tolvo_test::SelectionOf(*mesh), nullptr);
                }
                EXPECT_EQ(Polygons(tolvo_test::FindWood(result)), wood_polygons);
                EXPECT_EQ(Polygons(tolvo_test::FindLeaves(result)), leaf_polygons);
            }
        }
        EXPECT_EQ(host::LiveNodes(), nodes_before);
    }
    // Without this, a build that still failed at k = 999 would end the loop and pass.
    EXPECT_TRUE(succeeded);
}

// The texture records number one per polygon, the unsound one included; without them the vector
// stays empty.
std::unique_ptr<host::PolygonObject> FanLeaf(bool with_uvw)
{
    std::vector<TvUVWQuad> uvw;
    if (with_uvw) uvw = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    // The second polygon names a point the shape does not have, so the build keeps a copy
    // of the sound polygons.
    return tolvo_test::MakeShape({{0, 0, 0}, {3, 1.5, 0.5}, {2.5, 6, 0}, {0, 10, -0.5}}, {{0, 1, 2, 3}, {0, 3, 2, 9}}, uvw);
}

const Case kCases[] = {
    {"init", [] { return tolvo_test::NewTolvo(); }},
    {"init_roots",
     [] {
         return tolvo_test::InitGeneratorWith({{P::ROOT_ENABLE, true}});
     }},
    {"leaf_child_without_uvw",
     [] {
         auto g = tolvo_test::InitGeneratorWith({{P::LEAF_COUNT, 3}, {P::LEAF_SEGMENTS, 2}});
         // The leaf is attached inside make, so it is in place before the nodes are counted and
         // the limit is set.
         g->AppendChild(FanLeaf(false));
         return g;
     }},
    {"leaf_child_with_uvw",
     [] {
         auto g = tolvo_test::NewTolvo();
         g->AppendChild(FanLeaf(true));
         return g;
     }},
    {"leaves_hidden",
     [] {
         return tolvo_test::InitGeneratorWith({{P::TREE_SHOW_LEAVES, false}, {P::TREE_SHOW_WOOD, false}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Builds, AllocationFailure, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace

#endif
