// Many threads asking different generator objects for their geometry at once. The generator's
// state is shared by the whole process, so the host must keep builds from overlapping; every
// result must equal the one a single thread gets.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/InProcess.h"
#include "tests/support/MeshDigest.h"
#include "Otolvo.h"
#include "host/generate/Generator.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 25;

// A different small tree for every thread.
std::unique_ptr<host::Object> TreeFor(int i)
{
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, Otolvo::TREE_LEVELS, int32_t{2 + i % 3});
    host::SetParameter(*g, Otolvo::TREE_BRANCHES, int32_t{1 + i % 4});
    host::SetParameter(*g, Otolvo::TREE_SIDES, int32_t{5 + i});
    host::SetParameter(*g, Otolvo::LEAF_COUNT, int32_t{1 + i % 2});
#if TOLVO_EDITION != 120
    host::SetParameter(*g, Otolvo::ROOT_ENABLE, i % 2 == 0);
    host::SetParameter(*g, Otolvo::ROOT_LEVELS, int32_t{3});
#endif
    return g;
}

TEST(ConcurrentBuilds, EveryThreadGetsTheSingleThreadedResult)
{
    std::vector<std::unique_ptr<host::Object>> trees;
    std::vector<uint64_t> expected;
    for (int i = 0; i < kThreads; ++i) {
        trees.push_back(TreeFor(i));
        const host::Object* result = host::BuildGenerator(*trees.back());
        ASSERT_NE(result, nullptr);
        expected.push_back(tolvo_test::Digest(result));
    }

    std::atomic<int> mismatches{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            host::Object& tree = *trees[static_cast<size_t>(i)];
            for (int round = 0; round < kRounds; ++round) {
                // The same value again still counts as a change: the next request rebuilds.
                host::SetParameter(tree, Otolvo::TREE_SIDES, int32_t{5 + i});
                if (tolvo_test::Digest(host::BuildGenerator(tree)) != expected[static_cast<size_t>(i)]) ++mismatches;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
