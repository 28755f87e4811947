#include "host/io/ExportMesh.h"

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

    for (size_t i = 0; i < points.size(); ++i) {
        const TvVector& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            *error = "point " + std::to_string(i) + " of " + Quoted(object.name()) + " is not a finite number";
            return std::nullopt;
        }
    }
    mesh.host_points = points.span();

    mesh.polygons.resize(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        const TvPolygon& p = polygons[i];
        for (int32_t index : {p.a, p.b, p.c, p.d}) {
            if (index < 0 || index >= n_points) {
                *error = "polygon " + std::to_string(i) + " of " + Quoted(object.name()) + " names point " +
                         std::to_string(index) + ", which the object does not have";
                return std::nullopt;
            }
        }
        mesh.polygons[i] = Reversed(p);
    }

    if (const auto* tag = dynamic_cast<const UVWTag*>(object.FindTag(TV_TYPE_UVW_TAG))) {
        mesh.has_uv = true;
        mesh.host_uvw = tag->quads().span();
        if (mesh.host_uvw.size() > polygons.size()) mesh.host_uvw = mesh.host_uvw.first(polygons.size());
    }

    mesh.normals = CornerNormalsOfHostPoints(mesh.host_points, mesh.polygons, ShadingOf(object));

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
