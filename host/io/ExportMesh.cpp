#include "host/io/ExportMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/engine/ZeroArea.h"
#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// From this many polygons on, the groups are found beside the normals.
constexpr size_t kGroupsBeside = size_t{1} << 16;

// Polygons whose texture coordinates a thread turns into floats, at least: a few
// nanoseconds' work each.
constexpr size_t kConvertPerThread = size_t{1} << 12;

// The first point that is no finite number, or the first polygon that names a point the
// object does not have, as one pass from the start would find them: the reason the object
// cannot be written, or empty. The polygons are reversed into the mesh on the way.
std::string FirstUnwritable(const PolygonObject& object, ExportMesh& mesh)
{
    const auto& points = object.points();
    const auto& polygons = object.polygons();
    const auto n_points = static_cast<int64_t>(points.size());
    const size_t shares = ThreadsFor(std::max(points.size(), polygons.size()), kWorkPerThread, kMaxThreads);
    std::vector<size_t> bad_point(shares, SIZE_MAX), bad_polygon(shares, SIZE_MAX);
    mesh.polygons.resize(polygons.size());
    ForEachShare(shares, [&](size_t s) {
        for (auto [i, end] = ShareOf(points.size(), shares, s); i < end; ++i) {
            const TvVector& p = points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                bad_point[s] = i;
                break;
            }
        }
        for (auto [i, end] = ShareOf(polygons.size(), shares, s); i < end; ++i) {
            const TvPolygon& p = polygons[i];
            if (!engine::NamesOnlyPoints(p, points.size())) {
                bad_polygon[s] = i;
                break;
            }
            mesh.polygons[i] = Reversed(p);
        }
    });
    if (const size_t i = *std::min_element(bad_point.begin(), bad_point.end()); i != SIZE_MAX)
        return "point " + std::to_string(i) + " of " + Quoted(object.name()) + " is not a finite number";
    if (const size_t i = *std::min_element(bad_polygon.begin(), bad_polygon.end()); i != SIZE_MAX) {
        const TvPolygon& p = polygons[i];
        for (int32_t index : {p.a, p.b, p.c, p.d})
            if (index < 0 || index >= n_points)
                return "polygon " + std::to_string(i) + " of " + Quoted(object.name()) + " names point " + std::to_string(index) +
                       ", which the object does not have";
    }
    return {};
}

// The tag's texture coordinates turned into the mesh's floats, in the front of the tag's own
// memory, which the mesh then owns (ExportMesh::uv_block).
void TakeUvsOver(ExportMesh& mesh, UVWTag& take_uvs)
{
    // A polygon's floats take a third of its entry's bytes (two thirds where the host's numbers
    // are floats) and are written where the entries before it lay: once the first `done` are,
    // those up to `done` × (entry / floats) can be at once (on threads), their floats landing
    // on entries read already, their own entries beyond.
    static_assert(sizeof(FloatUvs) <= sizeof(TvUVWQuad) && alignof(FloatUvs) <= alignof(TvUVWQuad));
    auto* out = reinterpret_cast<std::byte*>(take_uvs.quads().data());
    auto convert = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            FloatUvs f; // the whole entry is read before its first bytes are written
            for (int k = 0; k < 4; ++k) {
                const Vec2 t = mesh.Uv(i, k);
                f[static_cast<size_t>(k)] = {static_cast<float>(t[0]), static_cast<float>(t[1])};
            }
            std::memcpy(out + i * sizeof(FloatUvs), &f, sizeof f);
        }
    };
    const size_t n = mesh.polygons.size();
    size_t done = std::min(n, kConvertPerThread);
    convert(0, done);
    while (done < n) {
        const size_t next = std::min(n, std::max(done + 1, done * sizeof(TvUVWQuad) / sizeof(FloatUvs)));
        ForSlices(next - done, kConvertPerThread, kMaxThreads,
                  [&](size_t begin, size_t end) { convert(done + begin, done + end); });
        done = next;
    }
    mesh.float_uvs = {reinterpret_cast<const FloatUvs*>(out), n};
    mesh.host_uvw = {};
    // The floats' front is the mesh's own block now; the rest is recycled at once, for the
    // arrays the normals take after.
    mesh.uv_block = take_uvs.quads().Recycle(n * sizeof(FloatUvs));
}

// The polygons grouped by the first selection that holds them, in the order of the object's
// tags; those in none last.
std::vector<PolygonGroup> GroupsOf(const PolygonObject& object)
{
    std::vector<PolygonGroup> groups;
    const size_t n_polygons = object.polygons().size();
    const auto n = static_cast<int64_t>(n_polygons);
    std::vector<bool> grouped(n_polygons, false);
    size_t in_groups = 0;
    for (const auto& each : object.tags()) {
        const auto* selection = dynamic_cast<const SelectionTag*>(each.get());
        if (selection == nullptr) continue;
        PolygonGroup group{selection->name(), {}};
        // Room for all it may hold, made once: grown step by step, a large group would leave
        // its smaller arrays behind in the heap.
        size_t at_most = 0;
        for (const Select::Range& r : selection->select().ranges())
            if (r.first < n && r.last >= r.first) at_most += static_cast<size_t>(std::min<int64_t>(r.last, n - 1) - r.first + 1);
        group.polygons.reserve(std::min(at_most, n_polygons - in_groups));
        for (const Select::Range& r : selection->select().ranges())
            for (int64_t i = r.first; i <= r.last && i < n; ++i)
                if (!grouped[static_cast<size_t>(i)]) {
                    grouped[static_cast<size_t>(i)] = true;
                    group.polygons.push_back(static_cast<int32_t>(i));
                }
        in_groups += group.polygons.size();
        if (!group.polygons.empty()) groups.push_back(std::move(group));
    }
    PolygonGroup rest;
    rest.polygons.reserve(n_polygons - in_groups);
    for (size_t i = 0; i < n_polygons; ++i)
        if (!grouped[i]) rest.polygons.push_back(static_cast<int32_t>(i));
    if (!rest.polygons.empty()) groups.push_back(std::move(rest));
    return groups;
}

} // namespace

std::optional<ExportMesh> PrepareMesh(const PolygonObject& object, std::string* error, UVWTag* take_uvs)
{
    ExportMesh mesh;
    if (std::string unwritable = FirstUnwritable(object, mesh); !unwritable.empty()) {
        *error = std::move(unwritable);
        return std::nullopt;
    }
    const auto& polygons = object.polygons();
    mesh.host_points = object.points().span();
    const auto* tag = dynamic_cast<const UVWTag*>(object.FindTag(TV_TYPE_UVW_TAG));
    if (tag != nullptr) {
        mesh.has_uv = true;
        mesh.host_uvw = tag->quads().span();
        if (mesh.host_uvw.size() > polygons.size()) mesh.host_uvw = mesh.host_uvw.first(polygons.size());
    }
    if (tag != take_uvs || mesh.host_uvw.size() < polygons.size()) take_uvs = nullptr;
    auto uvs = [&] {
        if (take_uvs != nullptr) TakeUvsOver(mesh, *take_uvs);
    };
    auto normals = [&] { mesh.normals = CornerNormalsOfHostPoints(mesh.host_points, mesh.polygons, ShadingOf(object)); };
    auto groups = [&] { mesh.groups = GroupsOf(object); };
    // The groups are one pass in order, a millisecond for a large tree's wood, and the floats
    // of the texture coordinates a few steps on threads: beside the normals, where it pays.
    if (polygons.size() >= kGroupsBeside) {
        RunBeside(normals, groups, uvs);
    } else {
        uvs();
        normals();
        groups();
    }
    return mesh;
}

} // namespace host::io
