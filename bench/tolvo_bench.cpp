// How fast the generator grows trees, beside the physical floor of the same work: allocating
// the output arrays, writing every byte of them once and freeing them again.
//
// GenerateTolvo is measured on the records a build copies from a generator object, with the
// built-in leaf quad; each iteration makes the wood and leaves objects and frees them, as the
// floor allocates and frees its arrays. BM_Build* measure the whole build the host asks for.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"
#include "host/model/Container.h"
#include "host/model/LargeBlock.h"

namespace {

namespace P = Otolvo;
using Params = std::vector<std::pair<int32_t, host::Value>>;

// Output bytes of one mesh: points of three doubles, polygons of four indices, and a UVW
// record of four vectors for every polygon.
constexpr size_t kPointBytes = sizeof(TvVector);
constexpr size_t kPolygonBytes = sizeof(TvPolygon);
constexpr size_t kUVWBytes = sizeof(TvUVWQuad);
// Host vectors hold three doubles in edition 2.00, three floats in 1.20.
static_assert(kPointBytes == 3 * sizeof(TvReal) && kPolygonBytes == 16 && kUVWBytes == 4 * kPointBytes);

struct Sizes {
    size_t wood_points = 0, wood_polygons = 0, leaf_points = 0, leaf_polygons = 0;
    size_t polygons() const { return wood_polygons + leaf_polygons; }
    size_t bytes() const { return (wood_points + leaf_points) * kPointBytes + polygons() * (kPolygonBytes + kUVWBytes); }
};

const Params kDefault = {};
// Nine levels instead of four: a little over a million wood polygons.
const Params kLarge = {{P::TREE_LEVELS, 9}};
#if TOLVO_EDITION != 120
const Params kRoots = {{P::ROOT_ENABLE, true}};
#endif
const Params kAbsurd = {{P::TREE_BRANCHES, 200}, {P::TREE_LEVELS, 8}};

// The records and leaf shape of a generator with its Init values and `params` on top.
class Records {
public:
    explicit Records(const Params& params) : shape_(tolvo_test::BuiltinLeafQuad())
    {
        auto g = tolvo_test::NewTolvo();
        for (const auto& [id, value] : params) g->container().Set(id, value);
        container_ = g->container();
    }
    void Load() const
    {
        tolvo_test::LoadRecords(container_);
        tolvo_test::UseLeafShape(*shape_);
    }

private:
    host::Container container_;
    std::unique_ptr<host::PolygonObject> shape_;
};

Sizes SizesOf(const tolvo_test::DriverResult& r)
{
    return {r.wood->points().size(), r.wood->polygons().size(), r.leaves->points().size(), r.leaves->polygons().size()};
}

void Report(benchmark::State& state, const Sizes& s)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.polygons()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes()));
    state.counters["polygons"] = static_cast<double>(s.polygons());
    state.counters["bytes_per_polygon"] = static_cast<double>(s.bytes()) / static_cast<double>(s.polygons());
}

void GenerateTolvoOn(benchmark::State& state, const Params& params, bool huge = true)
{
    host::SetHugePages(huge);
    Records records(params);
    records.Load();
    Sizes sizes;
    {
        tolvo_test::DriverResult first = tolvo_test::RunDriver();
        if (!first.ok()) {
            state.SkipWithError("the tree does not build");
            return;
        }
        sizes = SizesOf(first);
    }
    for (auto _ : state) {
        tolvo_test::DriverResult r = tolvo_test::RunDriver();
        benchmark::DoNotOptimize(r.wood.get());
    }
    host::SetHugePages(true);
    Report(state, sizes);
}

// The floor: the same arrays as the host makes, each calloc'ed, written byte by byte once
// and freed. With `huge`, large arrays come as the host's own large blocks do, on huge pages
// where the system has them; without, on 4 KiB pages.
void FloorOf(benchmark::State& state, const Params& params, bool huge)
{
    Records records(params);
    records.Load();
    Sizes s;
    {
        tolvo_test::DriverResult first = tolvo_test::RunDriver();
        if (!first.ok()) {
            state.SkipWithError("the tree does not build");
            return;
        }
        s = SizesOf(first);
    }
    const size_t arrays[6] = {s.wood_points * kPointBytes, s.wood_polygons * kPolygonBytes, s.wood_polygons * kUVWBytes,
                              s.leaf_points * kPointBytes, s.leaf_polygons * kPolygonBytes, s.leaf_polygons * kUVWBytes};
    host::SetHugePages(huge);
    for (auto _ : state) {
        void* blocks[6];
        size_t mapped[6] = {};
        for (int i = 0; i < 6; ++i) {
            blocks[i] = arrays[i] >= host::kLargeBlockBytes ? host::AllocateLargeBlock(arrays[i], &mapped[i]) : nullptr;
            if (blocks[i] == nullptr) blocks[i] = std::calloc(arrays[i], 1);
            std::memset(blocks[i], 0x5a, arrays[i]);
            benchmark::DoNotOptimize(blocks[i]);
        }
        benchmark::ClobberMemory();
        for (int i = 0; i < 6; ++i) {
            if (mapped[i] != 0) host::FreeLargeBlock(blocks[i], mapped[i]);
            else std::free(blocks[i]);
        }
    }
    host::SetHugePages(true);
    Report(state, s);
}

// The whole build as the host asks for it: parameters, leaf shape, driver, result hierarchy,
// and the earlier result freed when the new one replaces it.
void BuildOn(benchmark::State& state, const Params& params)
{
    auto g = tolvo_test::NewTolvo();
    for (const auto& [id, value] : params) host::SetParameter(*g, id, value);
    const host::Object* first = host::BuildGenerator(*g);
    if (first == nullptr) {
        state.SkipWithError("the tree does not build");
        return;
    }
    Sizes s;
    for (const auto& child : first->children()) {
        const auto* mesh = dynamic_cast<const host::PolygonObject*>(child.get());
        if (mesh == nullptr) continue;
        const bool wood = child.get() == first->children().front().get();
        (wood ? s.wood_points : s.leaf_points) = mesh->points().size();
        (wood ? s.wood_polygons : s.leaf_polygons) = mesh->polygons().size();
    }
    for (auto _ : state) {
        g->MarkDataChanged();
        benchmark::DoNotOptimize(host::BuildGenerator(*g));
    }
    Report(state, s);
}

// A parameter set far beyond the bounds of one build: it must fail, and fail fast.
void BM_AbsurdTreeFails(benchmark::State& state)
{
    Records records(kAbsurd);
    records.Load();
    for (auto _ : state) {
        tolvo_test::DriverResult r = tolvo_test::RunDriver();
        if (r.ok()) {
            state.SkipWithError("the absurd tree was built");
            return;
        }
    }
}

void BM_GenerateTolvo_Default(benchmark::State& s) { GenerateTolvoOn(s, kDefault); }
void BM_Floor_Default(benchmark::State& s) { FloorOf(s, kDefault, false); }
// The large tree's arrays on huge pages (as the host asks for them) and on 4 KiB pages, each
// beside the floor of the same kind.
void BM_GenerateTolvo_Large(benchmark::State& s) { GenerateTolvoOn(s, kLarge, true); }
void BM_Floor_Large(benchmark::State& s) { FloorOf(s, kLarge, true); }
void BM_GenerateTolvo_Large_4KiBPages(benchmark::State& s) { GenerateTolvoOn(s, kLarge, false); }
void BM_Floor_Large_4KiBPages(benchmark::State& s) { FloorOf(s, kLarge, false); }
#if TOLVO_EDITION != 120
void BM_GenerateTolvo_Roots(benchmark::State& s) { GenerateTolvoOn(s, kRoots); }
void BM_Floor_Roots(benchmark::State& s) { FloorOf(s, kRoots, false); }
#endif
void BM_Build_Default(benchmark::State& s) { BuildOn(s, kDefault); }
void BM_Build_Large(benchmark::State& s) { BuildOn(s, kLarge); }
#if TOLVO_EDITION != 120
void BM_Build_Roots(benchmark::State& s) { BuildOn(s, kRoots); }
#endif

BENCHMARK(BM_GenerateTolvo_Default);
BENCHMARK(BM_Floor_Default);
BENCHMARK(BM_GenerateTolvo_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTolvo_Large_4KiBPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Large_4KiBPages)->Unit(benchmark::kMillisecond);
#if TOLVO_EDITION != 120
BENCHMARK(BM_GenerateTolvo_Roots);
BENCHMARK(BM_Floor_Roots);
#endif
BENCHMARK(BM_Build_Default);
BENCHMARK(BM_Build_Large)->Unit(benchmark::kMillisecond);
#if TOLVO_EDITION != 120
BENCHMARK(BM_Build_Roots);
#endif
BENCHMARK(BM_AbsurdTreeFails)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Large blocks always come fresh from the system and go back to it when freed. Left to
    // itself the allocator moves its threshold after the first large free, and whether a
    // block is then reused depends on the order of frees, not on the work measured.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
