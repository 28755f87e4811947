// Shading normals for every corner of every polygon, as a phong tag asks for them: smooth
// within its angle limit, split beyond it.
#ifndef TOLVO_HOST_IO_CORNERNORMALS_H
#define TOLVO_HOST_IO_CORNERNORMALS_H

#include <array>
#include <span>
#include <vector>

#include "host/io/Handedness.h"
#include "host/model/LargeBlock.h"
#include "host/model/Node.h"

namespace host::io {

struct Shading {
    // Off: every corner takes its polygon's own normal (flat faces).
    bool smooth = false;
    // With a limit, only polygons whose normals lie within `angle` (radians) of a polygon's
    // normal are averaged into its corners; without one, all polygons around the point are.
    bool angle_limit = false;
    double angle = 0;
};

// A corner's normal as the files hold it.
using Normal = std::array<float, 3>;

// What the object's phong tag says; flat when it has none or the tag is off.
Shading ShadingOf(const Object& object);

// A polygon's unit normal in a right-handed system, its corners counter-clockwise seen from
// the front; zero for a polygon without area.
Vec3 PolygonNormal(std::span<const Vec3> points, const TvPolygon& polygon);

// The unit normal at each corner of each polygon (a triangle's fourth equals its third), in
// a right-handed system with counter-clockwise fronts. A corner's normal averages the unit
// normals of the polygons around its point that the shading lets in; a polygon without area
// takes part in no average, and its corners take the average of every polygon around their
// point. A corner with no direction at all (every polygon around it without area) gets +Y.
// Every index must name a point.
//
// The work is linear in the number of corners however many polygons share a point: the
// average of a point is made once per distinct polygon normal around it, and where a point
// has very many distinct ones, their neighbourhoods are found through a tree.
std::vector<std::array<Vec3, 4>> CornerNormals(std::span<const Vec3> points, std::span<const TvPolygon> polygons,
                                               const Shading& shading);

// The same in single precision, as the exporters write it, from the host's own (left-handed)
// points: each is converted as ToRightHanded does. Equal, to the bit, to the double results
// rounded to float.
LargeBuffer<std::array<Normal, 4>> CornerNormalsOfHostPoints(std::span<const TvVector> points,
                                                             std::span<const TvPolygon> polygons, const Shading& shading);

} // namespace host::io

#endif
