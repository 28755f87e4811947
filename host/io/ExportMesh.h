// A polygon object made ready for a right-handed file format: points and polygons converted,
// texture coordinates and shading normals per corner, and the polygons grouped by the
// selection they belong to, which becomes their material. Points and texture coordinates are
// read from the object where it holds them, not copied: only what the conversion makes new
// (the reversed polygons, the normals, the groups) takes memory of its own.
#ifndef TOLVO_HOST_IO_EXPORTMESH_H
#define TOLVO_HOST_IO_EXPORTMESH_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/io/CornerNormals.h"
#include "host/io/Handedness.h"
#include "host/model/Node.h"

namespace host::io {

using Vec2 = std::array<double, 2>;
// A polygon's texture coordinates as a file stores them, per corner.
using FloatUvs = std::array<std::array<float, 2>, 4>;

struct PolygonGroup {
    // The polygon selection the polygons lie in (the first one that holds them); empty for
    // polygons in none.
    std::string selection;
    LargeVector<int32_t> polygons; // ascending
};

struct ExportMesh {
    std::span<const TvVector> host_points; // the object's own, left-handed
    LargeBuffer<TvPolygon> polygons;       // corners reversed (see Handedness.h); a triangle repeats c in d
    // The object's UVW tag's entries, per host polygon; empty when it has none.
    std::span<const TvUVWQuad> host_uvw;
    bool has_uv = false; // whether the object has a UVW tag
    // Where the mesh took the object's UVW tag over (PrepareMesh's take_uvs), per polygon and
    // corner what Uv gives, as floats, in uv_block, the front of the tag's memory, which the
    // mesh owns from then on; host_uvw is empty then.
    std::span<const FloatUvs> float_uvs;
    OwnedBlock uv_block;
    LargeBuffer<std::array<Normal, 4>> normals; // per polygon and corner, unit length
    std::vector<PolygonGroup> groups;           // in the order of the object's tags; the rest last
    double scale = 1.0;                         // file units per host unit, for Point

    size_t point_count() const { return host_points.size(); }
    // Point i, right-handed, in the file's units.
    Vec3 Point(size_t i) const
    {
        Vec3 p = ToRightHanded(host_points[i]);
        if (scale != 1.0)
            for (double& c : p) c *= scale;
        return p;
    }
    // Corner k (in the reversed order) of polygon i: (u, v) as the UVW tag holds them, v
    // growing downward from the top of the image; (0, 0) for a polygon beyond the tag's entries.
    Vec2 Uv(size_t i, int k) const
    {
        if (i >= host_uvw.size()) return {0, 0};
        const TvUVWQuad& q = host_uvw[i];
        const std::array<int, 4> order = ReversedCorners(polygons[i]);
        const TvVector* corners[4] = {&q.a, &q.b, &q.c, &q.d};
        const TvVector& c = *corners[order[static_cast<size_t>(k)]];
        return {c.x, c.y};
    }
};

// Nothing, with the reason, when a polygon names a point the object does not have or a point
// is not finite (neither can be written faithfully). The mesh reads from `object`, which must
// outlive it. `take_uvs`: the object's UVW tag, which nothing but the mesh reads from now
// on: its texture coordinates become float_uvs in the front of the tag's own memory (a third
// of it, two thirds where the host's numbers are floats), a block the mesh owns, and the rest of
// that memory is recycled for the arrays to come (Array::Recycle); the tag holds no entries after. Without it, or where the tag has fewer entries than the object has polygons, the
// mesh reads the tag as it is.
std::optional<ExportMesh> PrepareMesh(const PolygonObject& object, std::string* error, UVWTag* take_uvs = nullptr);

} // namespace host::io

#endif
