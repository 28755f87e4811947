// What a wind shader needs at every point of a tree: the level of the branch it sways with
// (0 the trunk, 1 its branches, 2 theirs, ...), how far along that branch it lies (0 at the
// base, 1 at the tip) and a phase that is the same along one branch and differs between
// branches, so that they do not all sway in step. Derived from the meshes alone: the wood's
// rings (BranchRings.h), and for each leaf the ring nearest to it. Roots, and points on no
// branch, do not sway: 0 in all three.
#ifndef TOLVO_HOST_ENGINE_WINDDATA_H
#define TOLVO_HOST_ENGINE_WINDDATA_H

#include <span>
#include <vector>

#include "host/engine/BranchRings.h"

namespace host::engine {

struct WindPoint {
    float level = 0;
    float position = 0; // 0 to 1
    float phase = 0;    // 0 to 1 (of a full cycle)
};

struct TreeWind {
    std::vector<WindPoint> wood;   // per wood point
    std::vector<WindPoint> leaves; // per leaf point
};

// The phase of branch `index`: spread evenly over the cycle, without pattern between neighbours.
float BranchPhase(int32_t index);

// Leaves are taken as their connected pieces (LeafCards.h); each piece sways with the ring of
// the tree (not the roots) nearest to it.
TreeWind DeriveWind(std::span<const Point3> wood_points, std::span<const TvPolygon> wood_polygons,
                    std::span<const Point3> leaf_points, std::span<const TvPolygon> leaf_polygons);

} // namespace host::engine

#endif
