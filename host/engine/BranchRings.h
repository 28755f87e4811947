// The branch structure of a wood mesh, read back from its polygons: the generator builds every
// branch as a tube of rings, each segment a band of quads (a, b, c, d) whose a and d lie on the
// lower ring and b and c on the upper one. A branch's rings are linked from its base up to its
// tip; a child branch starts with a ring of its own centred where its parent's ring at a level
// end is centred, and it comes later in the point order than its parent. Roots come last and
// hang from no branch of the tree.
#ifndef TOLVO_HOST_ENGINE_BRANCHRINGS_H
#define TOLVO_HOST_ENGINE_BRANCHRINGS_H

#include <cstdint>
#include <span>
#include <vector>

#include "host/engine/PointGrid.h"
#include "sdk/tolvo_host_api.h"

namespace host::engine {

struct Ring {
    Point3 centre;
    double radius = 0; // the mean distance of its points from the centre
    int32_t branch = -1;
    double along = 0; // distance from the branch's base ring, through the ring centres
};

struct Branch {
    std::vector<int32_t> rings; // base to tip
    double length = 0;          // `along` of the tip ring
    int32_t parent = -1;        // the branch it starts on; -1 for the trunk and the roots
    int32_t level = 0;          // 0 the trunk, its children 1, theirs 2, ...
    bool grounded = false;      // a root, or a branch of one
};

struct BranchRings {
    std::vector<int32_t> ring_of_point; // -1 for a point on no quad
    std::vector<Ring> rings;            // in the order of their first point
    std::vector<Branch> branches;       // in the order of their base ring's first point
};

// Polygons that are no quads (c == d) and indices outside the points are passed over.
BranchRings FindBranchRings(std::span<const Point3> points, std::span<const TvPolygon> polygons);

} // namespace host::engine

#endif
