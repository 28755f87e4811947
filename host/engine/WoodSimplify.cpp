#include "host/engine/WoodSimplify.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if TOLVO_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>

#include <dlfcn.h>
#endif

#include "host/engine/UnionFind.h"
#include "host/engine/ZeroArea.h"

namespace host::engine {

#if TOLVO_HAVE_MESHOPTIMIZER
namespace {

// meshoptimizer is loaded when a level of detail is first asked for, not with every start of
// the program: most runs write none.
struct Meshoptimizer {
    using Simplify = size_t (*)(unsigned int*, const unsigned int*, size_t, const float*, size_t, size_t, size_t, float,
                                unsigned int, float*);
    using ShadowIndices = void (*)(unsigned int*, const unsigned int*, size_t, const void*, size_t, size_t, size_t);
    // The C functions of meshoptimizer.h, as the library exports them.
    Simplify simplify = nullptr;
    ShadowIndices shadow_indices = nullptr;

    Meshoptimizer()
    {
        // By its name, as the dynamic linker finds a system library; it stays for the process.
        void* library = dlopen(TOLVO_MESHOPTIMIZER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        simplify = reinterpret_cast<Simplify>(dlsym(library, "meshopt_simplify"));
        shadow_indices = reinterpret_cast<ShadowIndices>(dlsym(library, "meshopt_generateShadowIndexBuffer"));
        // Checked against the header's declarations, so that a changed signature fails here.
        static_assert(std::is_same_v<Simplify, decltype(static_cast<Simplify>(&::meshopt_simplify))>);
        if (simplify == nullptr || shadow_indices == nullptr) simplify = nullptr, shadow_indices = nullptr;
    }
};

const Meshoptimizer& Library()
{
    static const Meshoptimizer library;
    return library;
}

} // namespace

bool CanSimplify() { return Library().simplify != nullptr; }
#else
bool CanSimplify() { return false; }
#endif

bool BuiltWithSimplifier() { return TOLVO_HAVE_MESHOPTIMIZER != 0; }

std::vector<uint32_t> SimplifyTriangles(std::span<const float> positions, std::span<const uint32_t> indices, double share)
{
    std::vector<uint32_t> out(indices.begin(), indices.end());
#if TOLVO_HAVE_MESHOPTIMIZER
    const size_t vertices = positions.size() / 3;
    const auto target = static_cast<size_t>(std::llround(static_cast<double>(indices.size() / 3) * share)) * 3;
    // The error bound is the share of the mesh's extent a vertex may move; it is generous,
    // since a level of detail is seen from afar, and the locked ends keep the branches in place.
    const float max_error = 0.05f;
    const Meshoptimizer& meshopt = Library();
    if (meshopt.simplify == nullptr || share >= 1 || indices.size() < 3) return out;
    size_t count = meshopt.simplify(out.data(), indices.data(), indices.size(), positions.data(), vertices, 3 * sizeof(float),
                                    target, max_error, meshopt_SimplifyLockBorder, nullptr);
    out.resize(count);
    // A collapse can leave two vertices of one position (the two sides of a seam) in a triangle.
    std::vector<uint32_t> kept;
    kept.reserve(out.size());
    auto at = [&](uint32_t v) { return Point3{positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; };
    for (size_t t = 0; t + 2 < out.size(); t += 3)
        if (TriangleHasArea(at(out[t]), at(out[t + 1]), at(out[t + 2])))
            kept.insert(kept.end(), {out[t], out[t + 1], out[t + 2]});
    if (kept.size() <= target + target / 10) return kept;

    // Each tube keeps a few triangles whatever the error allowed (its seams and open end stay),
    // so a tree of many twigs stops short of a small share. The smallest tubes go then, the
    // twigs that are least seen from afar, until the share is met.
    std::vector<unsigned int> same_position(kept.size());
    meshopt.shadow_indices(same_position.data(), kept.data(), kept.size(), positions.data(), vertices, 3 * sizeof(float),
                           3 * sizeof(float));
    UnionFind pieces(vertices);
    for (size_t i = 0; i < kept.size(); ++i)
        pieces.Join(static_cast<int32_t>(same_position[i]), static_cast<int32_t>(same_position[i - i % 3]));
    auto root = [&](uint32_t v) { return static_cast<uint32_t>(pieces.Find(static_cast<int32_t>(v))); };
    std::vector<double> area(vertices, 0.0);
    for (size_t t = 0; t < kept.size(); t += 3)
        area[root(same_position[t])] += TriangleArea(at(kept[t]), at(kept[t + 1]), at(kept[t + 2]));
    std::vector<uint32_t> order; // pieces, largest first; ties by their first vertex
    for (uint32_t v = 0; v < vertices; ++v)
        if (root(v) == v && area[v] > 0) order.push_back(v);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return area[a] > area[b]; });
    std::vector<size_t> triangles_of(vertices, 0);
    for (size_t t = 0; t < kept.size(); t += 3) ++triangles_of[root(same_position[t])];
    std::vector<bool> stays(vertices, false);
    size_t total = 0;
    // The pieces that reach farthest along each axis stay first, so that the tree keeps its box.
    for (size_t k = 0; k < 3; ++k) {
        uint32_t lo = kept[0], hi = kept[0];
        for (uint32_t v : kept) {
            if (positions[3 * v + k] < positions[3 * lo + k]) lo = v;
            if (positions[3 * v + k] > positions[3 * hi + k]) hi = v;
        }
        for (uint32_t v : {lo, hi}) {
            const size_t corner = static_cast<size_t>(std::find(kept.begin(), kept.end(), v) - kept.begin());
            const uint32_t p = root(same_position[corner]);
            if (!stays[p]) {
                stays[p] = true;
                total += triangles_of[p];
            }
        }
    }
    for (uint32_t p : order) {
        if (stays[p]) continue;
        if (total >= target / 3 && total != 0) break;
        stays[p] = true;
        total += triangles_of[p];
    }
    std::vector<uint32_t> pruned;
    pruned.reserve(total * 3);
    for (size_t t = 0; t < kept.size(); t += 3)
        if (stays[root(same_position[t])]) pruned.insert(pruned.end(), {kept[t], kept[t + 1], kept[t + 2]});
    return pruned;
#else
    (void)positions;
    (void)share;
    return out;
#endif
}

} // namespace host::engine
