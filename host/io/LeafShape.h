// A leaf shape as the importers read it: points, polygons and, when the file has them,
// texture coordinates, in the host's coordinates.
#ifndef TOLVO_HOST_IO_LEAFSHAPE_H
#define TOLVO_HOST_IO_LEAFSHAPE_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Node.h"

namespace host::io {

struct LeafShape {
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons; // a triangle repeats c in d
    // One entry per polygon, its corners' (u, v, 0); empty: the shape has no UVW tag.
    std::vector<TvUVWQuad> uvw;
};

struct LeafReadResult {
    std::optional<LeafShape> shape;
    std::string error; // "<file>:<line>: <what>" where a line can be named
};

// The polygon object of the shape, with a UVW tag when the shape has texture coordinates.
// Null when the host refuses the memory.
std::unique_ptr<PolygonObject> MakeLeafObject(const LeafShape& shape);

} // namespace host::io

#endif
