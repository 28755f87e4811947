// Bark texture coordinates in proportion to the wood: around a branch the generator's u runs
// over half the ring per unit, and along it v takes one unit per level, whatever the level's
// length. Here v instead runs one unit per half circumference climbed (the circumference of
// the stretch climbed, so that it follows the taper), continuously from each branch's base,
// so that a square texture keeps square on every branch.
#ifndef TOLVO_HOST_ENGINE_BARKUV_H
#define TOLVO_HOST_ENGINE_BARKUV_H

#include <span>
#include <vector>

#include "host/engine/BranchRings.h"

namespace host::engine {

// Per wood point its v (1 at each branch's base ring, falling upward as the generator's does);
// a point on no ring keeps NaN, for the caller to leave its coordinates as they are.
std::vector<double> WorldBarkV(std::span<const Point3> points, std::span<const TvPolygon> polygons);

} // namespace host::engine

#endif
