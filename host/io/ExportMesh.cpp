#include "ExportMesh.h"

#include <cmath>

namespace host::io {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

} // namespace

std::optional<ExportMesh> PrepareMesh(const PolygonObject& object, std::string* error)
{
    ExportMesh mesh;
    const auto& points = object.points();
    const auto& polygons = object.polygons();
    const auto n_points = static_cast<int64_t>(points.size());

    mesh.points.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const TvVector& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            *error = "point " + std::to_string(i) + " of " + Quoted(object.name()) + " is not a finite number";
            return std::nullopt;
        }
        mesh.points.push_back(ToRightHanded(p));
    }

    mesh.polygons.reserve(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        const TvPolygon& p = polygons[i];
        for (int32_t index : {p.a, p.b, p.c, p.d}) {
            if (index < 0 || index >= n_points) {
                *error = "polygon " + std::to_string(i) + " of " + Quoted(object.name()) + " names point " +
                         std::to_string(index) + ", which the object does not have";
                return std::nullopt;
            }
        }
        mesh.polygons.push_back(Reversed(p));
    }

    if (const auto* tag = dynamic_cast<const UVWTag*>(object.FindTag(TV_TYPE_UVW_TAG))) {
        const auto& quads = tag->quads();
        mesh.uv.resize(polygons.size());
        for (size_t i = 0; i < polygons.size(); ++i) {
            std::array<Vec2, 4> host_uv{};
            if (i < quads.size()) {
                const TvUVWQuad& q = quads[i];
                const TvVector corners[4] = {q.a, q.b, q.c, q.d};
                for (int k = 0; k < 4; ++k) host_uv[static_cast<size_t>(k)] = {corners[k].x, corners[k].y};
            }
            const std::array<int, 4> order = ReversedCorners(polygons[i]);
            for (int k = 0; k < 4; ++k)
                mesh.uv[i][static_cast<size_t>(k)] = host_uv[static_cast<size_t>(order[static_cast<size_t>(k)])];
        }
    }

    mesh.normals = CornerNormals(mesh.points, mesh.polygons, ShadingOf(object));

    std::vector<bool> grouped(polygons.size(), false);
    for (const auto& tag : object.tags()) {
        const auto* selection = dynamic_cast<const SelectionTag*>(tag.get());
        if (selection == nullptr) continue;
        PolygonGroup group{selection->name(), {}};
        for (const Select::Range& r : selection->select().ranges())
            for (int64_t i = r.first; i <= r.last && i < static_cast<int64_t>(polygons.size()); ++i)
                if (!grouped[static_cast<size_t>(i)]) {
                    grouped[static_cast<size_t>(i)] = true;
                    group.polygons.push_back(static_cast<int32_t>(i));
                }
        if (!group.polygons.empty()) mesh.groups.push_back(std::move(group));
    }
    PolygonGroup rest;
    for (size_t i = 0; i < polygons.size(); ++i)
        if (!grouped[i]) rest.polygons.push_back(static_cast<int32_t>(i));
    if (!rest.polygons.empty()) mesh.groups.push_back(std::move(rest));
    return mesh;
}

} // namespace host::io
