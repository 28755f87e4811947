// A leaf shape as the importers read it: points, polygons and, when the file has them,
// texture coordinates, in the host's coordinates.
#ifndef TOLVO_HOST_IO_LEAFSHAPE_H
#define TOLVO_HOST_IO_LEAFSHAPE_H

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/base/Result.h"
#include "host/model/Node.h"

namespace host::io {

struct LeafShape {
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons; // a triangle repeats c in d
    // One entry per polygon, its corners' (u, v, 0); empty: the shape has no UVW tag.
    std::vector<TvUVWQuad> uvw;
};

// What a leaf reader answers: the shape, or the reason why there is none ("<file>:<line>:
// <what>" where a line can be named), as every writer and reader of the host answers.
using LeafReadResult = Result<LeafShape>;

// Splits a face of three or more corners, given in order around it, into triangles of corner
// numbers (0 to n − 1) that turn the way the face turns: a fan from the first corner where the
// face is convex, ear clipping where it is not. False, with the reason in *error, when the face is
// degenerate: its corners on one line or in one point, two neighbouring ones in the same
// place, edges that cross, or a concave face of more than kMaxConcaveCorners corners (ear
// clipping takes time quadratic in the corners).
inline constexpr size_t kMaxConcaveCorners = 256;
bool TriangulateFace(std::span<const TvVector> corners, std::vector<std::array<size_t, 3>>& triangles, std::string* error);

// What makes `object` unfit for a leaf shape or an exported file: a polygon naming a point it
// does not have, a point or texture coordinate that is no finite number or beyond the range of
// the floats the exported files hold. Empty when there is nothing.
std::string PolygonObjectProblem(const PolygonObject& object);

// The polygon object of the shape, with a UVW tag when the shape has texture coordinates.
// Null when the host refuses the memory.
std::unique_ptr<PolygonObject> MakeLeafObject(const LeafShape& shape);

} // namespace host::io

#endif
