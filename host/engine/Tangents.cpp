#include "host/engine/Tangents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/parallel/Parallel.h"

namespace host::engine {

namespace {

using V = std::array<double, 3>;

// Threads pay from some tens of thousands of triangles each.
constexpr size_t kIndicesPerThread = 3 * kWorkPerThread;

V Sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V Cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double Dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

LargeBuffer<float> VertexTangents(std::span<const float> positions, std::span<const float> normals, std::span<const float> uvs,
                                  std::span<const uint32_t> indices)
{
    const size_t n = positions.size() / 3;
    LargeBuffer<float> out(n * 4), scratch(n * 3);
    VertexTangents(positions, normals, uvs, indices, out, scratch);
    return out;
}

void VertexTangents(std::span<const float> positions, std::span<const float> normals, std::span<const float> uvs,
                    std::span<const uint32_t> indices, std::span<float> out, std::span<float> bitangent)
{
    const size_t n = positions.size() / 3;
    // The u directions gather in the answer itself, the v directions beside it.
    auto p = [&](uint32_t v) { return V{positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; };
    // Each thread owns a range of vertices and adds, triangle after triangle, what falls on
    // them: every vertex gathers its sum in the order of the triangles, as one thread would.
    const size_t shares = ThreadsFor(indices.size(), kIndicesPerThread, kMaxThreads);
    // Each share reads only the blocks of triangles that have a vertex of its own.
    const IndexBlocks blocks(indices.size() / 3, shares, [&](size_t t, const auto& note) {
        for (size_t k = 0; k < 3; ++k) note(indices[3 * t + k]);
    });
    ForEachShare(shares, [&](size_t share) {
        const std::pair<size_t, size_t> range = ShareOf(n, shares, share);
        const size_t lo = range.first, hi = range.second;
        std::fill(out.begin() + static_cast<ptrdiff_t>(4 * lo), out.begin() + static_cast<ptrdiff_t>(4 * hi), 0.0f);
        std::fill(bitangent.begin() + static_cast<ptrdiff_t>(3 * lo), bitangent.begin() + static_cast<ptrdiff_t>(3 * hi), 0.0f);
        auto mine = [lo, hi](uint32_t v) { return v >= lo && v < hi; };
        blocks.ForItemsNaming(lo, hi, [&](size_t triangle) {
            const size_t t = 3 * triangle;
            const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (!mine(a) && !mine(b) && !mine(c)) return;
            const V e1 = Sub(p(b), p(a)), e2 = Sub(p(c), p(a));
            const double du1 = uvs[2 * b] - uvs[2 * a], dv1 = uvs[2 * b + 1] - uvs[2 * a + 1];
            const double du2 = uvs[2 * c] - uvs[2 * a], dv2 = uvs[2 * c + 1] - uvs[2 * a + 1];
            const double det = du1 * dv2 - du2 * dv1;
            if (det == 0 || !std::isfinite(det)) return;
            // Scaled by |det| rather than divided by it: each triangle weighs by its area in space.
            const double s = det > 0 ? 1.0 : -1.0;
            for (uint32_t v : {a, b, c}) {
                if (!mine(v)) continue;
                for (size_t k = 0; k < 3; ++k) {
                    out[4 * v + k] += static_cast<float>((e1[k] * dv2 - e2[k] * dv1) * s);
                    bitangent[3 * v + k] += static_cast<float>((e2[k] * du1 - e1[k] * du2) * s);
                }
            }
        });
        for (size_t v = lo; v < hi; ++v) {
            const V normal{normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]};
            const V sum{out[4 * v], out[4 * v + 1], out[4 * v + 2]};
            const double along = Dot(normal, sum);
            V t{sum[0] - normal[0] * along, sum[1] - normal[1] * along, sum[2] - normal[2] * along};
            double length = std::sqrt(Dot(t, t));
            if (length < 1e-12 || !std::isfinite(length)) {
                // Any direction across the normal: the axis it leans on least, made perpendicular.
                const V axis = std::fabs(normal[0]) < 0.9 ? V{1, 0, 0} : V{0, 1, 0};
                t = Cross(Cross(normal, axis), normal);
                length = std::sqrt(Dot(t, t));
                if (length < 1e-12) t = {1, 0, 0}, length = 1;
            }
            const V b{bitangent[3 * v], bitangent[3 * v + 1], bitangent[3 * v + 2]};
            const double w = Dot(Cross(normal, t), b) < 0 ? -1.0 : 1.0;
            for (size_t k = 0; k < 3; ++k) out[4 * v + k] = static_cast<float>(t[k] / length);
            out[4 * v + 3] = static_cast<float>(w);
        }
    });
}

} // namespace host::engine
