// A polygon object made ready for a right-handed file format: points and polygons converted,
// texture coordinates and shading normals per corner, and the polygons grouped by the
// selection they belong to, which becomes their material.
#ifndef TOLVO_HOST_IO_EXPORTMESH_H
#define TOLVO_HOST_IO_EXPORTMESH_H

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CornerNormals.h"
#include "Handedness.h"
#include "model/Node.h"

namespace host::io {

using Vec2 = std::array<double, 2>;

struct PolygonGroup {
    // The polygon selection the polygons lie in (the first one that holds them); empty for
    // polygons in none.
    std::string selection;
    std::vector<int32_t> polygons; // ascending
};

struct ExportMesh {
    std::vector<Vec3> points;      // right-handed
    std::vector<TvPolygon> polygons; // corners reversed (see Handedness.h); a triangle repeats c in d
    // Per polygon and corner (in the reversed order): (u, v) as the UVW tag holds them, v
    // growing downward from the top of the image. Empty when the object has no UVW tag; a
    // polygon beyond the tag's entries gets (0, 0).
    std::vector<std::array<Vec2, 4>> uv;
    std::vector<std::array<Vec3, 4>> normals; // per polygon and corner, unit length
    std::vector<PolygonGroup> groups;         // in the order of the object's tags; the rest last
};

// Nothing, with the reason, when a polygon names a point the object does not have or a point
// is not finite (neither can be written faithfully).
std::optional<ExportMesh> PrepareMesh(const PolygonObject& object, std::string* error);

} // namespace host::io

#endif
