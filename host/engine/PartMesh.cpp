/*
 * Converts between a polygon object with its tags and a PartMesh, whose arrays are parallel: one
 * entry per polygon for texture coordinates and selection, one per point for wind. ReadPart checks
 * every coordinate and index once, and the later functions index without checking again. It leaves
 * wind empty; whatever is filled in afterwards is carried through Compacted and attached by
 * MakePart.
 */
#include "host/engine/PartMesh.h"

#include <cmath>

#include "host/engine/WindTag.h"
#include "host/engine/ZeroArea.h"

namespace host::engine {

std::optional<PartMesh> ReadPart(const PolygonObject& object, std::string* error)
{
    PartMesh part;
    part.name = object.name();
    const auto& points = object.points();
    const auto& polygons = object.polygons();
    const std::string quoted = "\"" + object.name() + "\"";
    part.points.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const TvVector& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            *error = "point " + std::to_string(i) + " of " + quoted + " is not a finite number";
            return std::nullopt;
        }
        part.points.push_back({p.x, p.y, p.z});
    }
    part.polygons.reserve(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        const TvPolygon& p = polygons[i];
        // All four corners are checked, d included, although a triangle merely repeats c there.
        for (int32_t index : {p.a, p.b, p.c, p.d})
            if (index < 0 || static_cast<size_t>(index) >= points.size()) {
                *error = "polygon " + std::to_string(i) + " of " + quoted + " names point " + std::to_string(index) +
                         ", which the object does not have";
                return std::nullopt;
            }
        part.polygons.push_back(p);
    }
    // Without such a tag the cast yields null, has_uv stays false and uvw stays empty.
    if (const auto* tag = dynamic_cast<const UVWTag*>(object.FindTag(TV_TYPE_UVW_TAG))) {
        part.has_uv = true;
        part.uvw.assign(polygons.size(), TvUVWQuad{});
        // A tag with fewer quads than the object has polygons leaves the rest at zero, and surplus
        // quads are ignored.
        for (size_t i = 0; i < polygons.size() && i < tag->quads().size(); ++i) part.uvw[i] = tag->quads()[i];
    }
    part.selection_of_polygon.assign(polygons.size(), -1);
    for (const auto& tag : object.tags()) {
        const auto* selection = dynamic_cast<const SelectionTag*>(tag.get());
        if (selection == nullptr) continue;
        // The id is the selection's place among the selection tags alone, and one that holds no
        // polygon still takes a number.
        const auto id = static_cast<int32_t>(part.selections.size());
        part.selections.push_back(selection->name());
        // Ranges include their last index and are cut to the polygons that exist: with 4 polygons,
        // 2 to 9 marks 2 and 3. A polygon already marked keeps its earlier selection.
        for (const Select::Range& r : selection->select().ranges())
            for (int64_t i = std::max<int64_t>(r.first, 0); i <= r.last && i < static_cast<int64_t>(polygons.size()); ++i)
                if (part.selection_of_polygon[static_cast<size_t>(i)] < 0) part.selection_of_polygon[static_cast<size_t>(i)] = id;
    }
    if (const auto* phong = dynamic_cast<const PhongTag*>(object.FindTag(TV_TYPE_PHONG_TAG))) {
        part.has_phong = true;
        part.phong_on = phong->on;
        part.phong_angle_limit = phong->angle_limit;
        part.phong_angle = phong->angle;
    }
    return part;
}

std::unique_ptr<PolygonObject> MakePart(const PartMesh& part)
{
    auto object = PolygonObject::Make(static_cast<int32_t>(part.points.size()), static_cast<int32_t>(part.polygons.size()));
    if (!object) return nullptr;
    object->set_name(part.name);
    for (size_t i = 0; i < part.points.size(); ++i)
        object->points()[i] = TvVector{static_cast<TvReal>(part.points[i][0]), static_cast<TvReal>(part.points[i][1]),
                                       static_cast<TvReal>(part.points[i][2])};
    for (size_t i = 0; i < part.polygons.size(); ++i) object->polygons()[i] = part.polygons[i];
    if (part.has_uv) {
        auto tag = UVWTag::Make(static_cast<int32_t>(part.polygons.size()));
        if (!tag) return nullptr;
        for (size_t i = 0; i < part.polygons.size(); ++i) tag->quads()[i] = part.uvw[i];
        object->AttachTag(std::move(tag));
    }
    // Tags are attached in the order of their ids, so reading the object again gives the same
    // numbering. A polygon that was in several selections is now only in the first, and a
    // selection left without polygons still gets its tag.
    for (size_t s = 0; s < part.selections.size(); ++s) {
        auto tag = std::make_unique<SelectionTag>();
        tag->set_name(part.selections[s]);
        for (size_t i = 0; i < part.polygons.size(); ++i)
            if (part.selection_of_polygon[i] == static_cast<int32_t>(s)) tag->select().Add(static_cast<int32_t>(i));
        object->AttachTag(std::move(tag));
    }
    if (part.has_phong)
        object->AttachTag(
            std::make_unique<PhongTag>(part.phong_on, part.phong_angle_limit, static_cast<TvReal>(part.phong_angle)));
    if (!part.wind.empty()) object->AttachTag(std::make_unique<WindTag>(part.wind));
    return object;
}

PartMesh Compacted(const PartMesh& part)
{
    PartMesh out = part;
    // Maps old point index to new, with -1 for a point not met yet. Points on no polygon are never
    // met and so drop out.
    std::vector<int32_t> renumbered(part.points.size(), -1);
    out.points.clear();
    out.wind.clear();
    for (TvPolygon& p : out.polygons)
        for (int32_t* index : {&p.a, &p.b, &p.c, &p.d}) {
            // New numbers are given at first use, corner by corner: a first polygon 7, 3, 9, 9
            // becomes 0, 1, 2, 2. Equal corners stay equal, so a triangle remains one. Points and
            // wind are read from the untouched input because the copies were cleared.
            int32_t& to = renumbered[static_cast<size_t>(*index)];
            if (to < 0) {
                to = static_cast<int32_t>(out.points.size());
                out.points.push_back(part.points[static_cast<size_t>(*index)]);
                if (!part.wind.empty()) out.wind.push_back(part.wind[static_cast<size_t>(*index)]);
            }
            *index = to;
        }
    return out;
}

size_t TriangleCount(const PartMesh& part)
{
    size_t n = 0;
    // Ten quads and five triangles add up to 25.
    for (const TvPolygon& p : part.polygons) n += TrianglesOf(p);
    return n;
}

} // namespace host::engine
