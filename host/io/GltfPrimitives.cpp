#include "host/io/GltfPrimitives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

#include "host/engine/Tangents.h"
#include "host/engine/WindTag.h"
#include "host/engine/ZeroArea.h"
#include "host/io/ExportMesh.h"
#include "host/io/ExportSchedule.h"
#include "host/io/VertexSplit.h"
#include "host/model/TreeNames.h"
#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

// Per vertex, the wind data of its point: three scalar attributes, and the same packed into a
// colour for engines that read colours only (level, position × 255, phase × 255, 255, as
// unsigned bytes).
void AddWind(const LargeBuffer<uint32_t>& point_of, const engine::WindTag& wind, Primitive& out)
{
    const size_t n = point_of.size();
    out.wind_level.resize(n);
    out.wind_position.resize(n);
    out.wind_phase.resize(n);
    out.wind_colour.resize(n * 4);
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (size_t v = 0; v < n; ++v) {
        const engine::WindPoint& w = wind.points[point_of[v]];
        out.wind_level[v] = static_cast<float>(w.level);
        out.wind_position[v] = static_cast<float>(w.position);
        out.wind_phase[v] = static_cast<float>(w.phase);
        uint8_t* c = out.wind_colour.data() + v * 4;
        c[0] = byte(w.level);
        c[1] = byte(w.position * 255.0);
        c[2] = byte(w.phase * 255.0);
        c[3] = 255;
    }
}

// The primitive of one group; the last group of a mesh releases the mesh's normals and polygons
// as the vertices take them.
Primitive MakePrimitive(ExportMesh& mesh, const PolygonGroup& group, const engine::WindTag* wind, bool last,
                        const MeshRequest& request)
{
    Primitive out;
    // Triangles without area (a branch's collapsed tip) are left out, judged as the file holds
    // them (ZeroArea.h).
    const size_t n = group.polygons.size();
    LargeBuffer<uint8_t> area(n);
    // Each share counts the triangles of its polygons, for what the file leaves out.
    const size_t shares = ThreadsFor(n, kWorkPerThread, kMaxThreads);
    std::vector<size_t> triangles(shares);
    ForEachShare(shares, [&](size_t share) {
        size_t count = 0;
        for (auto [i, end] = ShareOf(n, shares, share); i < end; ++i) {
            const TvPolygon& polygon = mesh.polygons[static_cast<size_t>(group.polygons[i])];
            area[i] = engine::TrianglesWithArea(mesh.host_points, polygon, mesh.scale);
            count += engine::TrianglesOf(polygon);
        }
        triangles[share] = count;
    });
    const std::span<const int32_t> polygons(group.polygons.data(), n);
    const std::span<const uint8_t> masks(area.data(), n);
    SplitVertices split = last ? SplitLastIntoVertices(mesh, polygons, masks, wind != nullptr)
                               : SplitIntoVertices(mesh, polygons, masks, wind != nullptr);
    if (request.done) request.done(n);
    LargeBuffer<uint8_t>().swap(area);
    out.has_uv = mesh.has_uv;
    out.vertex_count = split.vertex_count;
    out.positions = std::move(split.positions);
    out.normals = std::move(split.normals);
    out.uvs = std::move(split.uvs);
    out.indices = std::move(split.indices);
    out.triangles = out.indices.size() / 3;
    for (const size_t count : triangles) out.left_out += count;
    out.left_out -= out.triangles;
    out.min = split.min;
    out.max = split.max;
    out.selection = group.selection;
    out.bark = group.selection == kWoodSelection;
    if (wind != nullptr) AddWind(split.point_of, *wind, out);
    return out;
}

// The tangents a normal map needs, and the indices in 16 bits where they fit. The tangents'
// memory is taken here, from the blocks the mesh released; when they are made is the
// schedule's (TangentsWhileWriting).
void FinishPrimitive(Primitive& out, bool tangents)
{
    // A normal map needs the texture's frame at every vertex.
    if (out.has_uv && out.bark && tangents) {
        out.tangents.resize(out.vertex_count * 4);
        out.tangent_scratch.resize(out.vertex_count * 3);
        out.tangents_later = schedule::TangentsWhileWriting(out.vertex_count);
        if (!out.tangents_later) MakeTangents(out);
    }
    // 16-bit indices while every index fits below 65535, which glTF reserves.
    if (out.vertex_count < 65535) {
        out.short_indices.assign(out.indices.begin(), out.indices.end());
        LargeBuffer<uint32_t>().swap(out.indices);
    }
}

// What the file's vertices were made from, which the writer does not read again. Its large
// blocks are recycled for the arrays still to come.
void ReleaseArrays(PolygonObject& object)
{
    object.points().Recycle();
    object.polygons().Recycle();
    for (const auto& tag : object.tags()) {
        if (auto* uvw = dynamic_cast<UVWTag*>(tag.get())) uvw->quads().Recycle();
        if (auto* wind = dynamic_cast<engine::WindTag*>(tag.get())) std::vector<engine::WindPoint>().swap(wind->points);
    }
}

} // namespace

void MakeTangents(Primitive& p)
{
    const std::span<const float> positions(p.positions.data(), p.positions.size());
    const std::span<const float> normals(p.normals.data(), p.normals.size());
    const std::span<const float> uvs(p.uvs.data(), p.uvs.size());
    const std::span<const uint32_t> indices(p.indices.data(), p.indices.size());
    engine::VertexTangents(positions, normals, uvs, indices, std::span<float>(p.tangents.data(), p.tangents.size()),
                           std::span<float>(p.tangent_scratch.data(), p.tangent_scratch.size()));
    LargeBuffer<float>().swap(p.tangent_scratch);
}

Result<MeshPrimitives> MakeMeshPrimitives(const PolygonObject& object, PolygonObject* consumed, const MeshRequest& request)
{
    // Where the object was given up, the mesh takes its texture coordinates over, as floats, in
    // part of their memory; the rest is recycled for the arrays still to come.
    UVWTag* uvs = consumed != nullptr ? dynamic_cast<UVWTag*>(consumed->FindTag(TV_TYPE_UVW_TAG)) : nullptr;
    std::string error;
    auto prepared = PrepareMesh(object, &error, uvs);
    if (request.prepared) request.prepared();
    if (!prepared) return Result<MeshPrimitives>::Failure(error);
    prepared->scale = request.scale;
    ExportMesh& mesh = *prepared;
    const auto beyond = [&](size_t i) {
        const TvVector& p = mesh.host_points[i];
        for (double c : {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)})
            if (std::fabs(c * request.scale) > FLT_MAX) return true;
        return false;
    };
    if (FirstWhere(mesh.point_count(), kWorkPerThread, kMaxThreads, beyond) < mesh.point_count())
        return Result<MeshPrimitives>::Failure("a point of \"" + object.name() +
                                               "\" lies beyond the single-precision numbers of glTF");

    const engine::WindTag* wind = engine::WindOf(object);
    if (wind != nullptr && wind->points.size() != mesh.point_count()) wind = nullptr;

    MeshPrimitives out;
    out.name = object.name();
    out.leaves = IsLeaves(object);
    out.primitives.reserve(mesh.groups.size());
    for (size_t g = 0; g < mesh.groups.size(); ++g)
        out.primitives.push_back(MakePrimitive(mesh, mesh.groups[g], wind, g + 1 == mesh.groups.size(), request));
    // The corners' normals and the converted polygons are in the vertices now: their memory
    // goes before the tangents take theirs, and so does the object's where it was given up.
    prepared.reset();
    if (consumed != nullptr) ReleaseArrays(*consumed);
    for (Primitive& p : out.primitives) FinishPrimitive(p, request.tangents);
    return out;
}

} // namespace host::io
