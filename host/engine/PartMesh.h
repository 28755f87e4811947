// One part of a tree (the wood or the leaves) as plain arrays, read from a polygon object and
// made into one again: what the engine's steps (clean triangles, levels of detail, wind, bark
// coordinates) work on between the build's result and the file writers.
#ifndef TOLVO_HOST_ENGINE_PARTMESH_H
#define TOLVO_HOST_ENGINE_PARTMESH_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/engine/PointGrid.h"
#include "host/engine/WindData.h"
#include "host/model/Node.h"

namespace host::engine {

struct PartMesh {
    std::string name;
    std::vector<Point3> points; // the host's coordinates
    std::vector<TvPolygon> polygons;
    bool has_uv = false;
    std::vector<TvUVWQuad> uvw; // per polygon, when has_uv
    // The polygon selections, in the order of the object's tags, and for each polygon the
    // first that holds it (-1 for none), as the writers group them.
    std::vector<std::string> selections;
    std::vector<int32_t> selection_of_polygon;
    bool has_phong = false;
    bool phong_on = false, phong_angle_limit = false;
    double phong_angle = 0;
    std::vector<WindPoint> wind; // per point; empty when not asked for
};

// Nothing, with the reason, when a polygon names a point the object lacks or a point is not a
// finite number.
std::optional<PartMesh> ReadPart(const PolygonObject& object, std::string* error);

// The object of `part`: its points, polygons, UVW tag, selections, phong tag and wind tag.
// Null when its arrays cannot be allocated.
std::unique_ptr<PolygonObject> MakePart(const PartMesh& part);

// `part` with only the points its polygons use, renumbered in their order.
PartMesh Compacted(const PartMesh& part);

// The number of triangles a file holds for the part: two for a quad, one for a triangle.
size_t TriangleCount(const PartMesh& part);

} // namespace host::engine

#endif
