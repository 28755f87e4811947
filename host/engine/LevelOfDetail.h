// A coarser level of a tree's part: the wood simplified (WoodSimplify.h) to a share of its
// triangles, each selection on its own so that materials keep to their polygons; the leaves
// thinned (LeafThinning.h) to a share of their cards. The level holds the points it uses.
#ifndef TOLVO_HOST_ENGINE_LEVELOFDETAIL_H
#define TOLVO_HOST_ENGINE_LEVELOFDETAIL_H

#include "host/engine/PartMesh.h"

namespace host::engine {

// The shares of the coarser levels 1 to 4.
constexpr double kLevelShares[] = {0.5, 0.25, 0.12, 0.06};
constexpr int kMaxLevels = 4;

// `part` without triangles of zero area.
PartMesh CoarserWood(const PartMesh& part, double share);
PartMesh ThinnerLeaves(const PartMesh& part, double share);

} // namespace host::engine

#endif
