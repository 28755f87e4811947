#include "host/io/VertexSplit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "host/base/Mix.h"
#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kHashed = UINT32_MAX - 1;
// A point with this many distinct vertices has them looked up in a hash table instead of
// walking them: a shape whose polygons all share a few points stays linear.
constexpr size_t kChainLimit = 16;

// The corners of a polygon that its triangles name, in the order they are named: (a, b, c)
// for the first triangle, (a, c, d) for the second, (a, b, c, d) for both.
struct Kept {
    uint8_t count;
    std::array<uint8_t, 4> corner;
};
constexpr std::array<Kept, 4> kKept{{{0, {0, 0, 0, 0}}, {3, {0, 1, 2, 0}}, {3, {0, 2, 3, 0}}, {4, {0, 1, 2, 3}}}};

size_t CornersOf(uint8_t mask) { return kKept[mask & 3].count; }
size_t IndicesOf(uint8_t mask)
{
    const size_t n = CornersOf(mask);
    return n == 4 ? 6 : n;
}

// What makes a vertex: its point, and the bits of its normal and texture coordinate.
struct Key {
    uint32_t point = 0;
    std::array<uint32_t, 3> normal{};
    std::array<uint32_t, 2> uv{};
    bool operator==(const Key&) const = default;

    uint32_t Hash() const
    {
        uint64_t h = Mix(point | uint64_t{normal[0]} << 32);
        h = Mix(h ^ (normal[1] | uint64_t{normal[2]} << 32));
        h = Mix(h ^ (uv[0] | uint64_t{uv[1]} << 32));
        return static_cast<uint32_t>(h >> 32);
    }
};

// A corner is named by its polygon (in the mesh) and its place in it: polygon << 2 | corner.
uint32_t PointOf(const ExportMesh& mesh, uint32_t source)
{
    return static_cast<uint32_t>(CornerOf(mesh.polygons[source >> 2], static_cast<int>(source & 3)));
}

std::array<float, 2> UvOf(const ExportMesh& mesh, uint32_t source)
{
    if (!mesh.float_uvs.empty()) return mesh.float_uvs[source >> 2][source & 3];
    const Vec2 t = mesh.Uv(source >> 2, static_cast<int>(source & 3));
    return {static_cast<float>(t[0]), static_cast<float>(t[1])};
}

Key KeyOf(const ExportMesh& mesh, uint32_t source, uint32_t point)
{
    Key key;
    key.point = point;
    std::memcpy(key.normal.data(), mesh.normals[source >> 2][source & 3].data(), sizeof key.normal);
    if (mesh.has_uv) {
        const std::array<float, 2> uv = UvOf(mesh, source);
        std::memcpy(key.uv.data(), uv.data(), sizeof key.uv);
    }
    return key;
}

// Whether the corner from `source` makes the vertex of `key` (its point is key's): the
// normal's bits first, the texture coordinate only where they agree.
bool Makes(const ExportMesh& mesh, uint32_t source, const Key& key)
{
    if (std::memcmp(key.normal.data(), mesh.normals[source >> 2][source & 3].data(), sizeof key.normal) != 0) return false;
    if (!mesh.has_uv) return true;
    const std::array<float, 2> uv = UvOf(mesh, source);
    return std::memcmp(key.uv.data(), uv.data(), sizeof key.uv) == 0;
}

// The first corners of the points that left their chains, by key: open addressing, at most
// half full, each slot with the key's hash so that a probe rarely needs the key itself.
class FirstCorners {
public:
    FirstCorners(const ExportMesh& mesh, std::span<const uint32_t> sources) : mesh_(mesh), sources_(sources) {}

    // The corner of this key that came first, or `corner` when it is the first.
    uint32_t Insert(uint32_t corner, const Key& key)
    {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        const uint32_t hash = key.Hash();
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.corner == kNone) {
                slot = {corner, hash};
                ++used_;
                return corner;
            }
            if (slot.hash == hash && PointOf(mesh_, sources_[slot.corner]) == key.point &&
                Makes(mesh_, sources_[slot.corner], key))
                return slot.corner;
        }
    }

private:
    struct Slot {
        uint32_t corner;
        uint32_t hash;
    };

    void Grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2), Slot{kNone, 0});
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.corner == kNone) continue;
            size_t at = s.hash & mask;
            while (slots_[at].corner != kNone) at = (at + 1) & mask;
            slots_[at] = s;
        }
    }

    const ExportMesh& mesh_;
    std::span<const uint32_t> sources_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// Where each share of the polygons begins among the corners and the indices.
struct Shares {
    size_t count = 1;
    std::vector<size_t> corner_at, index_at; // count + 1 each: the last the whole
};

Shares ShareCorners(std::span<const uint8_t> masks, size_t shares)
{
    const size_t n_polygons = masks.size();
    Shares out{shares, std::vector<size_t>(shares + 1, 0), std::vector<size_t>(shares + 1, 0)};
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n_polygons, shares, s);
        size_t corners = 0, indices = 0;
        for (size_t n = begin; n < end; ++n) {
            corners += CornersOf(masks[n]);
            indices += IndicesOf(masks[n]);
        }
        out.corner_at[s + 1] = corners;
        out.index_at[s + 1] = indices;
    });
    for (size_t s = 0; s < shares; ++s) {
        out.corner_at[s + 1] += out.corner_at[s];
        out.index_at[s + 1] += out.index_at[s];
    }
    return out;
}

// Per corner of the triangles, where it comes from: polygon << 2 | corner.
void SourcesOf(std::span<const int32_t> polygons, std::span<const uint8_t> masks, const Shares& shares,
               LargeBuffer<uint32_t>& source)
{
    ForEachShare(shares.count, [&](size_t s) {
        const auto [begin, end] = ShareOf(polygons.size(), shares.count, s);
        size_t c = shares.corner_at[s];
        for (size_t n = begin; n < end; ++n) {
            const Kept& kept = kKept[masks[n] & 3];
            const auto polygon = static_cast<uint32_t>(polygons[n]);
            for (size_t j = 0; j < kept.count; ++j) source[c++] = polygon << 2 | kept.corner[j];
        }
    });
}

// Per corner, the first corner of its key into `first`; `link` is each chain's corner before.
// Each thread owns a range of points and finds, for the corners on them in order, the first
// corner of the same key: every point's corners are seen in the order of the file, by one
// thread, which reads only the blocks of corners that stand on one of its points.
void FindFirstCorners(const ExportMesh& mesh, const LargeBuffer<uint32_t>& source, size_t shares, LargeBuffer<uint32_t>& first,
                      LargeBuffer<uint32_t>& link)
{
    const size_t n_corners = source.size();
    const size_t n_points = mesh.point_count();
    LargeBuffer<uint32_t> head(n_points); // per point: its newest first corner, kNone, or kHashed
    const IndexBlocks blocks(n_corners, shares, [&](size_t c, const auto& note) { note(PointOf(mesh, source[c])); });
    ForEachShare(shares, [&](size_t s) {
        const std::pair<size_t, size_t> range = ShareOf(n_points, shares, s);
        const size_t lo = range.first, hi = range.second; // named, as the lambda below takes them
        std::fill(head.begin() + static_cast<ptrdiff_t>(lo), head.begin() + static_cast<ptrdiff_t>(hi), kNone);
        FirstCorners hashed(mesh, std::span<const uint32_t>(source.data(), source.size()));
        blocks.ForItemsNaming(lo, hi, [&](size_t c) {
            const uint32_t from = source[c];
            const uint32_t point = PointOf(mesh, from);
            if (point < lo || point >= hi) return;
            const Key key = KeyOf(mesh, from, point);
            const auto corner = static_cast<uint32_t>(c);
            uint32_t& chain = head[point];
            if (chain == kHashed) {
                first[c] = hashed.Insert(corner, key);
                return;
            }
            size_t length = 0;
            uint32_t found = kNone;
            for (uint32_t w = chain; w != kNone; w = link[w], ++length)
                if (Makes(mesh, source[w], key)) {
                    found = w;
                    break;
                }
            if (found != kNone) {
                first[c] = found;
                return;
            }
            first[c] = corner;
            link[c] = chain;
            chain = corner;
            if (length + 1 >= kChainLimit) {
                for (uint32_t w = chain; w != kNone; w = link[w]) hashed.Insert(w, KeyOf(mesh, source[w], point));
                chain = kHashed;
            }
        });
    });
}

// The vertices in the order their first corners come: `link` becomes each corner's vertex,
// and the answer holds each vertex's first corner's source.
LargeBuffer<uint32_t> NumberVertices(const LargeBuffer<uint32_t>& source, const LargeBuffer<uint32_t>& first, size_t shares,
                                     LargeBuffer<uint32_t>& link)
{
    const size_t n_corners = source.size();
    std::vector<size_t> vertex_at(shares + 1, 0);
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n_corners, shares, s);
        size_t count = 0;
        for (size_t c = begin; c < end; ++c) count += first[c] == c;
        vertex_at[s + 1] = count;
    });
    for (size_t s = 0; s < shares; ++s) vertex_at[s + 1] += vertex_at[s];
    LargeBuffer<uint32_t> from(vertex_at[shares]);
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n_corners, shares, s);
        auto v = static_cast<uint32_t>(vertex_at[s]);
        for (size_t c = begin; c < end; ++c)
            if (first[c] == c) {
                from[v] = source[c];
                link[c] = v++;
            }
    });
    // A corner's first corner comes before it, and holds its vertex already.
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n_corners, shares, s);
        for (size_t c = begin; c < end; ++c)
            if (first[c] != c) link[c] = link[first[c]];
    });
    return from;
}

void CopyNormals(const ExportMesh& mesh, const LargeBuffer<uint32_t>& from, size_t shares, SplitVertices& out)
{
    out.normals.resize(from.size() * 3);
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(from.size(), shares, s);
        for (size_t v = begin; v < end; ++v) {
            const Normal& normal = mesh.normals[from[v] >> 2][from[v] & 3];
            std::copy(normal.begin(), normal.end(), out.normals.begin() + static_cast<ptrdiff_t>(v * 3));
        }
    });
}

// The positions, texture coordinates and points of the vertices, and the positions' bounds.
void CopyPositions(const ExportMesh& mesh, const LargeBuffer<uint32_t>& from, size_t shares, bool with_points, SplitVertices& out)
{
    const size_t n_vertices = from.size();
    out.positions.resize(n_vertices * 3);
    if (mesh.has_uv) out.uvs.resize(n_vertices * 2);
    if (with_points) out.point_of.resize(n_vertices);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<std::array<double, 6>> bounds(shares, {kInf, kInf, kInf, -kInf, -kInf, -kInf});
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n_vertices, shares, s);
        std::array<double, 6> b = bounds[s]; // here: the shares' bounds lie side by side
        for (size_t v = begin; v < end; ++v) {
            const uint32_t point = PointOf(mesh, from[v]);
            const Vec3 p = mesh.Point(point);
            for (size_t k = 0; k < 3; ++k) {
                const auto f = static_cast<float>(p[k]);
                out.positions[v * 3 + k] = f;
                b[k] = std::min(b[k], static_cast<double>(f));
                b[3 + k] = std::max(b[3 + k], static_cast<double>(f));
            }
            if (mesh.has_uv) {
                const std::array<float, 2> uv = UvOf(mesh, from[v]);
                out.uvs[v * 2] = uv[0];
                out.uvs[v * 2 + 1] = uv[1];
            }
            if (with_points) out.point_of[v] = point;
        }
        bounds[s] = b;
    });
    out.min = {kInf, kInf, kInf};
    out.max = {-kInf, -kInf, -kInf};
    // In the order of the vertices, as one pass over them would take the bounds (the first of
    // two equal values is kept, which tells 0 from -0).
    for (const auto& b : bounds)
        for (size_t k = 0; k < 3; ++k) {
            out.min[k] = std::min(out.min[k], b[k]);
            out.max[k] = std::max(out.max[k], b[3 + k]);
        }
}

// Three indices per triangle, from each corner's vertex (`vertex_of`).
void WriteIndices(std::span<const uint8_t> masks, const Shares& shares, const LargeBuffer<uint32_t>& vertex_of,
                  SplitVertices& out)
{
    out.indices.resize(shares.index_at[shares.count]);
    ForEachShare(shares.count, [&](size_t s) {
        const auto [begin, end] = ShareOf(masks.size(), shares.count, s);
        size_t c = shares.corner_at[s], x = shares.index_at[s];
        for (size_t n = begin; n < end; ++n) {
            const size_t count = CornersOf(masks[n]);
            if (count == 0) continue;
            const uint32_t v0 = vertex_of[c], v1 = vertex_of[c + 1], v2 = vertex_of[c + 2];
            out.indices[x++] = v0;
            out.indices[x++] = v1;
            out.indices[x++] = v2;
            if (count == 4) {
                out.indices[x++] = v0;
                out.indices[x++] = v2;
                out.indices[x++] = vertex_of[c + 3];
            }
            c += count;
        }
    });
}

// `release`: the mesh itself, whose normals and polygons are released once the vertices hold
// them. Each step's arrays are released before the next one's are taken.
SplitVertices Split(const ExportMesh& mesh, std::span<const int32_t> polygons, std::span<const uint8_t> masks, bool with_points,
                    ExportMesh* release)
{
    SplitVertices out;
    if (mesh.polygons.size() >= (size_t{1} << 30))
        throw std::length_error("an object of more than 2^30 polygons is more than one file's primitive can hold");
    const Shares shares = ShareCorners(masks, ThreadsFor(polygons.size() * 4, kWorkPerThread, kMaxThreads));
    const size_t n_corners = shares.corner_at[shares.count];
    if (n_corners >= kHashed) throw std::length_error("a primitive of more than 2^32 corners");

    // Per corner: where it comes from; the first corner of its key; and, while the vertices are
    // found, the corner before it on its point's chain, then its vertex.
    LargeBuffer<uint32_t> source(n_corners), first(n_corners), link(n_corners);
    SourcesOf(polygons, masks, shares, source);
    FindFirstCorners(mesh, source, shares.count, first, link);
    LargeBuffer<uint32_t> from = NumberVertices(source, first, shares.count, link);
    out.vertex_count = from.size();
    LargeBuffer<uint32_t>().swap(first);
    LargeBuffer<uint32_t>().swap(source);

    // The normals first: where the mesh is released, its normals go before the positions and
    // texture coordinates take memory.
    CopyNormals(mesh, from, shares.count, out);
    if (release != nullptr) LargeBuffer<std::array<Normal, 4>>().swap(release->normals);
    CopyPositions(mesh, from, shares.count, with_points, out);
    // Only the corners' vertices are needed from here.
    LargeBuffer<uint32_t>().swap(from);
    if (release != nullptr) LargeBuffer<TvPolygon>().swap(release->polygons);
    WriteIndices(masks, shares, link, out);
    return out;
}

} // namespace

SplitVertices SplitIntoVertices(const ExportMesh& mesh, std::span<const int32_t> polygons, std::span<const uint8_t> masks,
                                bool with_points)
{
    return Split(mesh, polygons, masks, with_points, nullptr);
}

SplitVertices SplitLastIntoVertices(ExportMesh& mesh, std::span<const int32_t> polygons, std::span<const uint8_t> masks,
                                    bool with_points)
{
    return Split(mesh, polygons, masks, with_points, &mesh);
}

} // namespace host::io
