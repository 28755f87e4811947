// The exporters' work on threads: what comes out is what one thread working through the
// corners in order makes, to the bit, and the threads themselves behave as callers expect.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <set>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/engine/Tangents.h"
#include "host/io/CornerNormals.h"
#include "host/io/ExportMesh.h"
#include "host/parallel/Parallel.h"
#include "host/io/VertexSplit.h"
#include "host/model/Array.h"
#include "host/model/LargeBlock.h"
#include "tests/support/InProcess.h"

namespace {

using host::io::ExportMesh;

// ---- Threads -----------------------------------------------------------------------------

TEST(ForSlices, CoversEveryIndexOnceAlsoWhenCalledFromWithinASliceAndFromSeveralThreads)
{
    constexpr size_t n = 1 << 18;
    auto count = [](size_t size) {
        std::vector<std::atomic<int>> seen(size);
        host::ForSlices(size, 1024, 8, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) ++seen[i];
        });
        for (const auto& s : seen)
            if (s != 1) return false;
        return true;
    };
    EXPECT_TRUE(count(n));
    // A slice that splits its own work again, while the shared threads are busy with the outer.
    std::atomic<int> nested_ok{0};
    host::ForEachShare(4, [&](size_t) { nested_ok += count(n / 4); });
    EXPECT_EQ(nested_ok, 4);
    // Callers on several threads at once (the studio's builds).
    std::vector<std::thread> callers;
    std::atomic<int> concurrent_ok{0};
    for (int t = 0; t < 4; ++t) callers.emplace_back([&] { concurrent_ok += count(n); });
    for (auto& c : callers) c.join();
    EXPECT_EQ(concurrent_ok, 4);
}

TEST(ForSlices, ThrowsWhatASliceThrewAfterEverySliceIsDone)
{
    std::atomic<int> done{0};
    EXPECT_THROW(host::ForEachShare(8,
                                    [&](size_t s) {
                                        ++done;
                                        if (s == 3) throw std::runtime_error("slice 3");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(done, 8);
    // The threads are free again afterwards.
    std::atomic<int> again{0};
    host::ForEachShare(8, [&](size_t) { ++again; });
    EXPECT_EQ(again, 8);
}

TEST(ForSlices, WorksInAChildProcessForkedAfterTheThreadsStarted)
{
#if !TOLVO_WORKER_POOL
    GTEST_SKIP() << "this build keeps no threads waiting (TOLVO_WORKER_POOL off)";
#endif
    if (TOLVO_TEST_SANITIZED) GTEST_SKIP() << "a sanitizer's runtime cannot follow a fork while other threads wait";
    std::atomic<int> warm{0};
    host::ForEachShare(8, [&](size_t) { ++warm; });
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> n{0};
        host::ForEachShare(8, [&](size_t) { ++n; });
        _exit(n == 8 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RunBeside, RunsTheTasksAtOnceAndTheBodyKeepsTheSharedThreads)
{
    // The body waits for both tasks beside to have started: run one after the other, they
    // would never see each other.
    std::atomic<int> started{0};
    std::atomic<bool> body_saw_both{false};
    std::atomic<int> slices_on_pool{0};
    auto beside = [&] {
        ++started;
        for (int i = 0; i < 20000 && started < 3; ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    host::RunBeside(
        [&] {
            ++started;
            for (int i = 0; i < 20000 && started < 3; ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
            body_saw_both = started == 3;
            // A split in the body covers every index, the tasks beside still running or not.
            host::ForEachShare(8, [&](size_t) { ++slices_on_pool; });
        },
        beside, beside);
    EXPECT_TRUE(body_saw_both);
    EXPECT_EQ(slices_on_pool, 8);
}

TEST(RunBeside, ThrowsTheFirstFailureInOrderAfterEveryTaskIsDone)
{
    std::atomic<int> done{0};
    try {
        host::RunBeside([&] { ++done; },
                        [&] {
                            ++done;
                            throw std::runtime_error("first beside");
                        },
                        [&] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            ++done;
                            throw std::logic_error("second beside");
                        });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first beside");
    }
    EXPECT_EQ(done, 3);
    EXPECT_THROW(host::RunBeside([] { throw std::runtime_error("body"); }, [] {}), std::runtime_error);
}

TEST(FirstWhere, FindsTheFirstOfSeveralAsOnePassWould)
{
    constexpr size_t n = 1 << 18;
    for (const size_t first : {size_t{0}, size_t{5}, n / 3, n - 1}) {
        const size_t found = host::FirstWhere(n, 1024, 8, [&](size_t i) { return i == first || i == n - 1 || i == first + 7; });
        EXPECT_EQ(found, first);
    }
    EXPECT_EQ(host::FirstWhere(n, 1024, 8, [](size_t) { return false; }), n);
}

TEST(IndexBlocks, VisitsInOrderEveryItemThatNamesAnIndexOfTheRange)
{
    // Items near the indices they name, as a build's are, and a few that name far ones.
    constexpr size_t n = 5000;
    std::vector<std::array<size_t, 2>> items(n);
    for (size_t i = 0; i < n; ++i) items[i] = {i / 2, i % 1499 == 7 ? n - 1 - i / 3 : i / 2 + 1};
    const host::IndexBlocks blocks(n, 8, [&](size_t i, const auto& note) {
        for (size_t index : items[i]) note(index);
    });
    for (const auto& [lo, hi] : std::vector<std::pair<size_t, size_t>>{
             {0, 1}, {0, n}, {256, 257}, {700, 1300}, {2499, 2501}, {4000, 4001}, {n, n + 5}}) {
        std::vector<size_t> seen;
        blocks.ForItemsNaming(lo, hi, [&](size_t i) { seen.push_back(i); });
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()) && std::adjacent_find(seen.begin(), seen.end()) == seen.end());
        size_t wanted = 0;
        for (size_t i = 0; i < n; ++i)
            if ((items[i][0] >= lo && items[i][0] < hi) || (items[i][1] >= lo && items[i][1] < hi)) {
                ++wanted;
                EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), i))
                    << "item " << i << " in [" << lo << ", " << hi << ")";
            }
        // Blocks that name none of the range are left out.
        if (hi - lo < 1000) {
            EXPECT_LT(seen.size(), n / 2) << lo;
        }
        if (lo >= n) {
            EXPECT_EQ(wanted, 0u);
            EXPECT_TRUE(seen.empty());
        }
    }
}

TEST(BlockRecycling, HandsALetGoBlockOutAgainWithinAnExportAndNotAfter)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t bytes = size_t{8} << 20;
    {
        const host::BlockRecycling reuse;
        void* a = host::AcquireArrayBlock(bytes);
        ASSERT_NE(a, nullptr);
        std::memset(a, 0x5a, bytes);
        host::ReleaseArrayBlock(a, bytes);
        // A smaller array takes the front of it; the rest serves the next one.
        void* b = host::AcquireArrayBlock(bytes / 2);
        void* c = host::AcquireArrayBlock(bytes / 2);
        EXPECT_EQ(b, a);
        EXPECT_EQ(c, static_cast<char*>(a) + bytes / 2);
        EXPECT_EQ(static_cast<unsigned char*>(c)[0], 0x5a);
        host::ReleaseArrayBlock(b, bytes / 2);
        host::ReleaseArrayBlock(c, bytes / 2);
    }
    // Given back when the export ended: a new block is fresh, zero-filled memory.
    void* d = host::AcquireArrayBlock(bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(d)[bytes - 1], 0);
    host::ReleaseArrayBlock(d, bytes);
}

TEST(BlockRecycling, AnArrayNoKeptBlockHoldsTakesTheKeptBlocksPages)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t piece = size_t{4} << 20;
    const host::BlockRecycling reuse;
    // Two blocks of 4 MiB with a block between them, so that they cannot lie side by side.
    void* a = host::AcquireArrayBlock(piece);
    void* between = host::AcquireArrayBlock(piece);
    void* b = host::AcquireArrayBlock(piece);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(between, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0x11, piece);
    std::memset(b, 0x22, piece);
    host::ReleaseArrayBlock(a, piece);
    host::ReleaseArrayBlock(b, piece);
    // 10 MiB: both kept blocks' pages, then 2 MiB of fresh ones.
    const size_t bytes = size_t{10} << 20;
    auto* c = static_cast<unsigned char*>(host::AcquireArrayBlock(bytes));
    ASSERT_NE(c, nullptr);
    std::set<unsigned char> front{c[0], c[piece - 1], c[piece], c[2 * piece - 1]};
    EXPECT_EQ(front, (std::set<unsigned char>{0x11, 0x22}));
    EXPECT_EQ(c[0], c[piece - 1]) << "each 4 MiB of the front is one kept block's";
    EXPECT_EQ(c[2 * piece], 0);
    EXPECT_EQ(c[bytes - 1], 0);
    std::memset(c, 0x33, bytes);
    host::ReleaseArrayBlock(c, bytes);
    host::ReleaseArrayBlock(between, piece);
}

TEST(BlockRecycling, TakesTheLargeBlockOfAHostArrayLetGoOfWithinAnExport)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t count = (size_t{8} << 20) / sizeof(TvVector);
    const host::BlockRecycling reuse;
    host::Array<TvVector> points;
    ASSERT_TRUE(points.allocate(count));
    void* const block = points.data();
    points[count - 1] = {1, 2, 3};
    EXPECT_EQ(points.Recycle().data(), nullptr);
    EXPECT_EQ(points.size(), 0u);
    EXPECT_EQ(points.data(), nullptr);
    // The export's next array takes the host array's pages, holding what they held.
    void* a = host::AcquireArrayBlock(count * sizeof(TvVector));
    EXPECT_EQ(a, block);
    EXPECT_EQ(static_cast<TvVector*>(a)[count - 1].y, 2);
    host::ReleaseArrayBlock(a, count * sizeof(TvVector));
    // A small array has no block of its own: it goes back to the heap as it came.
    host::Array<TvVector> small;
    ASSERT_TRUE(small.allocate(4));
    small.Recycle();
    EXPECT_EQ(small.size(), 0u);
}

TEST(BlockRecycling, TakesTheRestOfAHostArrayThatKeepsItsFront)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t count = (size_t{12} << 20) / sizeof(TvUVWQuad);
    const host::BlockRecycling reuse;
    host::Array<TvUVWQuad> quads;
    ASSERT_TRUE(quads.allocate(count));
    auto* const block = reinterpret_cast<unsigned char*>(quads.data());
    std::memset(block, 0x5a, count * sizeof(TvUVWQuad));
    // 3 MiB kept: two huge pages stay the array's, the other 8 MiB go to the export's arrays,
    // holding what they held.
    const host::OwnedBlock front = quads.Recycle(size_t{3} << 20);
    EXPECT_EQ(quads.size(), 0u);
    EXPECT_EQ(quads.data(), nullptr);
    EXPECT_EQ(front.data(), static_cast<void*>(block));
    const size_t rest = size_t{8} << 20;
    void* next = host::AcquireArrayBlock(rest);
    EXPECT_EQ(next, block + (size_t{4} << 20));
    EXPECT_EQ(static_cast<unsigned char*>(next)[rest - 1], 0x5a);
    host::ReleaseArrayBlock(next, rest);
    EXPECT_EQ(block[(size_t{4} << 20) - 1], 0x5a);
    // A small array keeps its memory whole.
    host::Array<TvUVWQuad> small;
    ASSERT_TRUE(small.allocate(8));
    void* const small_memory = small.data();
    const host::OwnedBlock small_front = small.Recycle(sizeof(TvUVWQuad));
    EXPECT_EQ(small.size(), 0u);
    EXPECT_EQ(small_front.data(), small_memory);
}

TEST(ConcurrentRelease, GivesTheKeptAndTheLetGoBlocksBackByItsEnd)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t bytes = size_t{8} << 20;
    const host::BlockRecycling reuse;
    void* kept = host::AcquireArrayBlock(bytes);
    void* let_go = host::AcquireArrayBlock(bytes);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(let_go, nullptr);
    std::memset(kept, 0x5a, bytes);
    std::memset(let_go, 0x5a, bytes);
    host::ReleaseArrayBlock(kept, bytes);
    {
        const host::ConcurrentRelease give_back;
        host::ReleaseArrayBlock(let_go, bytes);
    }
    // Neither is mapped any more, and the next array, within the same export, is fresh memory.
    std::vector<unsigned char> resident(bytes / 4096);
    errno = 0;
    EXPECT_EQ(mincore(kept, bytes, resident.data()), -1);
    EXPECT_EQ(errno, ENOMEM);
    errno = 0;
    EXPECT_EQ(mincore(let_go, bytes, resident.data()), -1);
    EXPECT_EQ(errno, ENOMEM);
    void* next = host::AcquireArrayBlock(bytes);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(next)[0], 0);
    EXPECT_EQ(static_cast<unsigned char*>(next)[bytes - 1], 0);
    host::ReleaseArrayBlock(next, bytes);
}

// A host array's huge pages are faulted in by helper threads while the plug-in fills it: every
// value written stays, whether a helper or the filling got to its page first, and the array
// can be freed or let go of while the helpers are within it.
// Values none of whose bytes is zero.
const TvVector& Value(size_t i, int round)
{
    static thread_local TvVector v;
    v = {static_cast<TvReal>(0.1 + static_cast<double>(i) * 1.1), static_cast<TvReal>(0.3 + round * 0.7),
         static_cast<TvReal>(0.7)};
    return v;
}

TEST(PrefaultLargeBlock, AnArrayFilledWhileItsPagesAreFaultedInKeepsEveryValue)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    const size_t count = (size_t{48} << 20) / sizeof(TvVector);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host::Array<TvVector> points;
        ASSERT_TRUE(points.allocate(count));
        // From the start, as the plug-in fills; and from the end, to meet the helpers.
        for (size_t k = 0; k < count; ++k) {
            const size_t i = round % 2 == 0 ? k : count - 1 - k;
            points[i] = Value(i, round);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < count; ++i) wrong += std::memcmp(&points[i], &Value(i, round), sizeof(TvVector)) != 0;
        EXPECT_EQ(wrong, 0u);
        // Every page is in once the array is filled.
        std::vector<unsigned char> resident(count * sizeof(TvVector) / 4096);
        ASSERT_EQ(mincore(points.data(), resident.size() * 4096, resident.data()), 0);
        EXPECT_EQ(std::count(resident.begin(), resident.end(), 0), 0);
    }
    // Freed, and let go of for an export, as soon as they are made: the helpers leave them
    // first, and an export's next array takes the block with what was written to it.
    for (int round = 0; round < 8; ++round) {
        host::Array<TvVector> freed;
        ASSERT_TRUE(freed.allocate(count));
        freed[0] = {1, 2, 3};
    }
    const host::BlockRecycling reuse;
    host::Array<TvVector> let_go;
    ASSERT_TRUE(let_go.allocate(count));
    void* const block = let_go.data();
    let_go[count - 1] = {4, 5, 6};
    let_go.Recycle();
    void* taken = host::AcquireArrayBlock(count * sizeof(TvVector));
    EXPECT_EQ(taken, block);
    EXPECT_EQ(static_cast<TvVector*>(taken)[count - 1].y, 5);
    host::ReleaseArrayBlock(taken, count * sizeof(TvVector));
}

// A child forked while the helpers work has none of them: it fills its arrays itself.
TEST(PrefaultLargeBlock, WorksInAChildProcessForkedWhileThePagesAreFaultedIn)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    if (TOLVO_TEST_SANITIZED) GTEST_SKIP() << "a sanitizer's runtime cannot follow a fork while other threads run";
    const size_t count = (size_t{32} << 20) / sizeof(TvVector);
    host::Array<TvVector> parent;
    ASSERT_TRUE(parent.allocate(count));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        host::Array<TvVector> own;
        if (!own.allocate(count)) _exit(2);
        for (size_t i = 0; i < count; ++i) own[i] = {static_cast<TvReal>(i), 0, 0};
        for (size_t i = 0; i < count; ++i)
            if (own[i].x != static_cast<TvReal>(i)) _exit(1);
        own = host::Array<TvVector>();
        _exit(0);
    }
    for (size_t i = 0; i < count; ++i) parent[i] = {0, static_cast<TvReal>(i), 0};
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(parent[count - 1].y, static_cast<TvReal>(count - 1));
}

// A large mesh's groups are found beside its normals: still the polygons of each selection in
// the order of the tags, each polygon in the first that holds it, the rest last.
TEST(PrepareMesh, TheGroupsOfALargeMeshAreItsSelectionsInOrder)
{
    constexpr int kQuads = 70000;
    std::vector<TvVector> points;
    for (int j = 0; j <= kQuads; ++j) {
        points.push_back({static_cast<TvReal>(j), static_cast<TvReal>(j % 3), 0});
        points.push_back({static_cast<TvReal>(j), static_cast<TvReal>(j % 3), 1});
    }
    std::vector<TvPolygon> polygons;
    for (int i = 0; i < kQuads; ++i) polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    auto shape = tolvo_test::MakeShape(points, polygons);
    auto select = [&shape](const char* name, std::vector<std::pair<int, int>> runs) {
        auto tag = std::make_unique<host::SelectionTag>();
        tag->set_name(name);
        for (const auto& [from, to] : runs)
            for (int i = from; i < to; ++i) tag->select().Add(i);
        shape->AttachTag(std::move(tag));
    };
    select("tree", {{10000, 40000}});
    select("leafs", {{30000, 50000}, {60000, 60010}});
    std::string error;
    const auto mesh = host::io::PrepareMesh(*shape, &error);
    ASSERT_TRUE(mesh) << error;
    auto run = [](std::vector<std::pair<int, int>> runs) {
        std::vector<int32_t> out;
        for (const auto& [from, to] : runs)
            for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    };
    ASSERT_EQ(mesh->groups.size(), 3u);
    EXPECT_EQ(mesh->groups[0].selection, "tree");
    EXPECT_EQ(mesh->groups[1].selection, "leafs");
    EXPECT_EQ(mesh->groups[2].selection, "");
    auto as_vector = [](const auto& group) { return std::vector<int32_t>(group.begin(), group.end()); };
    EXPECT_EQ(as_vector(mesh->groups[0].polygons), run({{10000, 40000}}));
    EXPECT_EQ(as_vector(mesh->groups[1].polygons), run({{40000, 50000}, {60000, 60010}}));
    EXPECT_EQ(as_vector(mesh->groups[2].polygons), run({{0, 10000}, {50000, 60000}, {60010, kQuads}}));
    EXPECT_EQ(mesh->normals.size(), static_cast<size_t>(kQuads));
}

// A mesh that takes its object's UVW tag over holds, per corner, the floats of what it reads
// from the tag otherwise, in the tag's own memory, and the tag holds no entries after; the
// large case converts in rounds on threads, beside the normals. A tag of fewer entries than
// the object has polygons is read as it is.
TEST(PrepareMesh, TakesTheTextureCoordinatesOverAsFloatsInTheirOwnMemory)
{
    struct Case {
        const char* name;
        int polygons;
        int entries; // of the UVW tag
        bool taken;
    };
    for (const Case& c : {Case{"large, in rounds on threads", 120000, 120000, true}, Case{"small", 300, 300, true},
                          Case{"more entries than polygons", 300, 310, true}, Case{"fewer entries", 300, 299, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<TvVector> points;
        for (int j = 0; j <= c.polygons; ++j) {
            points.push_back({static_cast<TvReal>(j), 0, 0});
            points.push_back({static_cast<TvReal>(j), 1, 0});
        }
        // Triangles among the quads, whose corners are reversed otherwise; coordinates that a
        // float rounds.
        std::vector<TvPolygon> polygons;
        std::vector<TvUVWQuad> uvw;
        for (int i = 0; i < c.polygons; ++i) {
            if (i % 3 == 0) polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 3});
            else polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
        }
        for (int i = 0; i < c.entries; ++i) {
            auto at = [i](int k) {
                return TvVector{static_cast<TvReal>(i / 7.0 + k / 3.0), static_cast<TvReal>(1.0 - k / 9.0 - i / 11.0), 0};
            };
            uvw.push_back({at(0), at(1), at(2), at(3)});
        }
        auto shape = tolvo_test::MakeShape(points, polygons, uvw);
        auto* tag = dynamic_cast<host::UVWTag*>(shape->FindTag(TV_TYPE_UVW_TAG));
        ASSERT_NE(tag, nullptr);
        std::string error;
        std::vector<std::array<std::array<float, 2>, 4>> expected;
        {
            const auto read = host::io::PrepareMesh(*shape, &error);
            ASSERT_TRUE(read) << error;
            EXPECT_TRUE(read->float_uvs.empty());
            for (size_t i = 0; i < polygons.size(); ++i) {
                auto& e = expected.emplace_back();
                for (int k = 0; k < 4; ++k) {
                    const auto t = read->Uv(i, k);
                    e[static_cast<size_t>(k)] = {static_cast<float>(t[0]), static_cast<float>(t[1])};
                }
            }
        }
        void* const block = tag->quads().data();
        const auto mesh = host::io::PrepareMesh(*shape, &error, tag);
        ASSERT_TRUE(mesh) << error;
        if (!c.taken) {
            EXPECT_TRUE(mesh->float_uvs.empty());
            EXPECT_EQ(tag->quads().size(), uvw.size());
            EXPECT_EQ(static_cast<float>(mesh->Uv(1, 1)[0]), expected[1][1][0]);
            continue;
        }
        EXPECT_EQ(tag->quads().size(), 0u);
        EXPECT_TRUE(mesh->host_uvw.empty());
        EXPECT_EQ(static_cast<const void*>(mesh->float_uvs.data()), block);
        ASSERT_EQ(mesh->float_uvs.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), mesh->float_uvs.begin()));
    }
}

// The threads of this process, as the system counts them.
int ThreadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

TEST(ConcurrentRelease, StartsNoThreadWhenNoBlockIsKeptOrHandedOut)
{
    if (!host::LargeBlocksMapped()) GTEST_SKIP() << "large blocks come from the allocator in this build";
    // A thread started and ended first: ThreadSanitizer's runtime starts a thread of its own
    // with the process's second, which would count as the release's.
    std::thread([] {}).join();
    const int before = ThreadCount();
    ASSERT_GT(before, 0);
    {
        // A small tree's export: every array from the heap.
        const host::BlockRecycling reuse;
        const host::ConcurrentRelease give_back;
        EXPECT_EQ(ThreadCount(), before);
    }
    const size_t bytes = size_t{4} << 20;
    const host::BlockRecycling reuse;
    void* block = host::AcquireArrayBlock(bytes);
    ASSERT_NE(block, nullptr);
    {
        const host::ConcurrentRelease give_back;
        EXPECT_EQ(ThreadCount(), before + 1);
        host::ReleaseArrayBlock(block, bytes);
    }
}

// ---- A mesh with repeated keys ---------------------------------------------------------

struct Mesh {
    std::vector<TvVector> points;
    std::vector<TvUVWQuad> uvw;
    ExportMesh mesh;
    std::vector<int32_t> group;
    std::vector<uint8_t> masks;
};

// `polygons` polygons on `n_points` points, their corners' normals and texture coordinates
// drawn from a few values so that many corners make the same vertex; coordinates include
// both zeros, whose sign the bounds must keep as the first vertex gives it.
Mesh RandomMesh(size_t n_points, size_t polygons, bool with_uv, uint32_t seed)
{
    std::mt19937 random(seed);
    // x at most zero and y at least zero, so that a bound is a zero of either sign.
    const float xs[] = {-0.0f, 0.0f, -1.0f, -2.5f}, ys[] = {0.0f, -0.0f, 1.0f, 3.25f}, zs[] = {0.5f, -1.5f, 0.0f};
    auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
    Mesh m;
    for (size_t i = 0; i < n_points; ++i) m.points.push_back({pick(xs), pick(ys), pick(zs)});
    m.mesh.polygons.resize(polygons);
    m.mesh.normals.resize(polygons);
    const host::io::Normal normals[] = {{0, 1, 0}, {0, -0.0f, 1}, {0.6f, 0.8f, 0}};
    const float uvs[] = {0.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < polygons; ++i) {
        auto p = [&] { return static_cast<int32_t>(random() % n_points); };
        TvPolygon q{p(), p(), p(), p()};
        if (random() % 3 == 0) q.d = q.c;
        m.mesh.polygons[i] = q;
        for (auto& n : m.mesh.normals[i]) n = pick(normals);
        TvUVWQuad t;
        for (TvVector* c : {&t.a, &t.b, &t.c, &t.d}) *c = {pick(uvs), pick(uvs), 0};
        m.uvw.push_back(t);
        // Polygons of the group, ascending, some left out, some without a triangle.
        if (random() % 5 != 0) {
            m.group.push_back(static_cast<int32_t>(i));
            m.masks.push_back(static_cast<uint8_t>(random() % 4));
        }
    }
    m.mesh.host_points = m.points;
    m.mesh.has_uv = with_uv;
    if (with_uv) m.mesh.host_uvw = m.uvw;
    m.mesh.scale = 0.01;
    return m;
}

// One thread through the corners in order, a map from each key to its vertex.
host::io::SplitVertices PlainSplit(const Mesh& m)
{
    using Key = std::tuple<uint32_t, std::array<uint32_t, 3>, std::array<uint32_t, 2>>;
    std::map<Key, uint32_t> vertices;
    host::io::SplitVertices out;
    out.min.fill(INFINITY);
    out.max.fill(-INFINITY);
    auto vertex = [&](size_t polygon, int corner) {
        const ExportMesh& mesh = m.mesh;
        const auto point = static_cast<uint32_t>(host::io::CornerOf(mesh.polygons[polygon], corner));
        Key key{point, {}, {}};
        std::memcpy(std::get<1>(key).data(), mesh.normals[polygon][static_cast<size_t>(corner)].data(), 12);
        std::array<float, 2> uv{0, 0};
        if (mesh.has_uv) {
            const auto t = mesh.Uv(polygon, corner);
            uv = {static_cast<float>(t[0]), static_cast<float>(t[1])};
            std::memcpy(std::get<2>(key).data(), uv.data(), 8);
        }
        const auto [at, is_new] = vertices.emplace(key, static_cast<uint32_t>(vertices.size()));
        if (is_new) {
            const auto p = mesh.Point(point);
            for (size_t k = 0; k < 3; ++k) {
                const auto f = static_cast<float>(p[k]);
                out.positions.push_back(f);
                out.min[k] = std::min(out.min[k], static_cast<double>(f));
                out.max[k] = std::max(out.max[k], static_cast<double>(f));
            }
            for (float c : mesh.normals[polygon][static_cast<size_t>(corner)]) out.normals.push_back(c);
            if (mesh.has_uv) out.uvs.insert(out.uvs.end(), uv.begin(), uv.end());
            out.point_of.push_back(point);
        }
        return at->second;
    };
    for (size_t n = 0; n < m.group.size(); ++n) {
        const auto i = static_cast<size_t>(m.group[n]);
        const uint8_t mask = m.masks[n];
        if (mask == 0) continue;
        const uint32_t a = vertex(i, 0);
        if (mask & 1) {
            const uint32_t b = vertex(i, 1), c = vertex(i, 2);
            out.indices.insert(out.indices.end(), {a, b, c});
            if (mask & 2) out.indices.insert(out.indices.end(), {a, c, vertex(i, 3)});
        } else {
            const uint32_t c = vertex(i, 2), d = vertex(i, 3);
            out.indices.insert(out.indices.end(), {a, c, d});
        }
    }
    out.vertex_count = vertices.size();
    return out;
}

template <class A, class B>
bool SameBits(const A& a, const B& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

struct SplitCase {
    const char* name;
    size_t points, polygons;
    bool uv;
};

class VertexSplitOnThreads : public testing::TestWithParam<SplitCase> {};

// A copy of a mesh that owns no block of texture coordinates (whose block has one owner).
host::io::ExportMesh CopyOf(const host::io::ExportMesh& m)
{
    host::io::ExportMesh copy;
    copy.host_points = m.host_points;
    copy.polygons = m.polygons;
    copy.host_uvw = m.host_uvw;
    copy.has_uv = m.has_uv;
    copy.float_uvs = m.float_uvs;
    copy.normals = m.normals;
    copy.groups = m.groups;
    copy.scale = m.scale;
    return copy;
}

TEST_P(VertexSplitOnThreads, MakesTheVerticesOneThreadMakesInOrder)
{
    const SplitCase& c = GetParam();
    for (const uint32_t seed : {1u, 2u}) {
        const Mesh m = RandomMesh(c.points, c.polygons, c.uv, seed);
        const host::io::SplitVertices want = PlainSplit(m);
        // The last group of a mesh lets go of the mesh's normals and polygons as it goes.
        host::io::ExportMesh last = CopyOf(m.mesh);
        for (const bool let_go : {false, true}) {
            SCOPED_TRACE(let_go ? "the mesh let go of" : "the mesh kept");
            const host::io::SplitVertices got = let_go ? host::io::SplitLastIntoVertices(last, m.group, m.masks, true)
                                                       : host::io::SplitIntoVertices(m.mesh, m.group, m.masks, true);
            ASSERT_EQ(got.vertex_count, want.vertex_count);
            EXPECT_TRUE(SameBits(got.positions, want.positions));
            EXPECT_TRUE(SameBits(got.normals, want.normals));
            EXPECT_TRUE(SameBits(got.uvs, want.uvs));
            EXPECT_TRUE(SameBits(got.indices, want.indices));
            EXPECT_TRUE(SameBits(got.point_of, want.point_of));
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(got.min[k], want.min[k]);
                EXPECT_EQ(std::signbit(got.min[k]), std::signbit(want.min[k])) << "axis " << k;
                EXPECT_EQ(got.max[k], want.max[k]);
                EXPECT_EQ(std::signbit(got.max[k]), std::signbit(want.max[k])) << "axis " << k;
            }
        }
        EXPECT_TRUE(last.normals.empty());
        EXPECT_TRUE(last.polygons.empty());
        EXPECT_EQ(m.mesh.normals.size(), m.mesh.polygons.size()) << "the mesh of the other split keeps them";
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, VertexSplitOnThreads,
                         testing::Values(SplitCase{"Small", 50, 40, true}, SplitCase{"ManyPointsAndPolygons", 60000, 90000, true},
                                         SplitCase{"WithoutTextureCoordinates", 60000, 90000, false},
                                         // Every point gathers thousands of vertices: looked up by hash.
                                         SplitCase{"AllOnFourPoints", 4, 90000, true}, SplitCase{"Empty", 10, 0, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Copies of one patch ---------------------------------------------------------------

// A bent grid of quads with texture coordinates, as vertex arrays; `copies` of it one after
// the other, each on vertices of its own.
struct Patch {
    std::vector<float> positions, normals, uvs;
    std::vector<uint32_t> indices;
};

Patch Grid(size_t copies)
{
    constexpr size_t side = 12;
    Patch one;
    for (size_t y = 0; y < side; ++y)
        for (size_t x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            one.positions.insert(one.positions.end(), {fx, fy, 0.05f * fx * fy});
            const float length = std::sqrt(1 + 0.0025f * (fx * fx + fy * fy));
            one.normals.insert(one.normals.end(), {-0.05f * fy / length, -0.05f * fx / length, 1 / length});
            // Mirrored in u on one half: both handednesses of the texture's frame.
            one.uvs.insert(one.uvs.end(), {x < side / 2 ? fx / side : 1 - fx / side, fy / side});
        }
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            one.indices.insert(one.indices.end(), {a, b, c, a, c, d});
        }
    // A triangle that names one vertex twice adds to it twice.
    one.indices.insert(one.indices.end(), {0, 0, side + 1});
    Patch all;
    const auto n = static_cast<uint32_t>(one.positions.size() / 3);
    for (size_t k = 0; k < copies; ++k) {
        all.positions.insert(all.positions.end(), one.positions.begin(), one.positions.end());
        all.normals.insert(all.normals.end(), one.normals.begin(), one.normals.end());
        all.uvs.insert(all.uvs.end(), one.uvs.begin(), one.uvs.end());
        for (uint32_t i : one.indices) all.indices.push_back(i + static_cast<uint32_t>(k) * n);
    }
    return all;
}

TEST(VertexTangents, EveryCopyOfAPatchGetsThePatchsOwnTangentsHoweverTheThreadsShareThem)
{
    const Patch one = Grid(1), many = Grid(700); // a few hundred thousand indices: on threads
    const auto alone = host::engine::VertexTangents(one.positions, one.normals, one.uvs, one.indices);
    const auto all = host::engine::VertexTangents(many.positions, many.normals, many.uvs, many.indices);
    ASSERT_EQ(all.size(), alone.size() * 700);
    for (size_t k = 0; k < 700; ++k)
        ASSERT_EQ(std::memcmp(all.data() + k * alone.size(), alone.data(), alone.size() * sizeof(float)), 0) << "copy " << k;
}

TEST(CornerNormals, EveryCopyOfAPatchGetsThePatchsOwnNormalsHoweverTheThreadsShareThem)
{
    // A fan around a point and a bent grid: one patch, then copies of it on points of their own.
    const Patch grid = Grid(1);
    std::vector<TvVector> points;
    for (size_t i = 0; i < grid.positions.size(); i += 3)
        points.push_back({grid.positions[i], grid.positions[i + 1], grid.positions[i + 2]});
    std::vector<TvPolygon> polygons;
    for (size_t i = 0; i + 5 < grid.indices.size(); i += 6) {
        const auto q = [&](size_t k) { return static_cast<int32_t>(grid.indices[i + k]); };
        polygons.push_back({q(0), q(1), q(2), q(5)});
    }
    polygons.push_back({0, 1, 1, 1}); // no area
    constexpr size_t copies = 800;
    const auto n_points = static_cast<int32_t>(points.size());
    std::vector<TvVector> many_points;
    std::vector<TvPolygon> many_polygons;
    for (size_t k = 0; k < copies; ++k) {
        many_points.insert(many_points.end(), points.begin(), points.end());
        const auto o = static_cast<int32_t>(k) * n_points;
        for (const TvPolygon& p : polygons) many_polygons.push_back({p.a + o, p.b + o, p.c + o, p.d + o});
    }
    for (const host::io::Shading shading :
         {host::io::Shading{true, false, 0}, host::io::Shading{true, true, 0.2}, host::io::Shading{false, false, 0}}) {
        const auto alone = host::io::CornerNormalsOfHostPoints(points, polygons, shading);
        const auto all = host::io::CornerNormalsOfHostPoints(many_points, many_polygons, shading);
        ASSERT_EQ(all.size(), alone.size() * copies);
        for (size_t k = 0; k < copies; ++k)
            ASSERT_EQ(std::memcmp(all.data() + k * alone.size(), alone.data(), alone.size() * sizeof(alone[0])), 0)
                << "copy " << k << ", smooth " << shading.smooth << ", limit " << shading.angle_limit;
    }
}

} // namespace
