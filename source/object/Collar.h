// The collar: where a branch leaves its parent, its base spreads over the parent and eases into
// the branch, instead of showing as a tube pushed into the parent. Three things change in the
// branch's first segment:
// - its first ring, centred on the parent's axis as every branch's is, is laid into the plane of
//   the parent's ring there, as wide as the collar asks but no wider than the parent hides, so
//   that no open rim shows;
// - the collar's first added ring, its foot, lies on the parent where the plain branch leaves it,
//   each vertex moved along the parent's surface away from the branch by TREE_COLLAR times the
//   branch's radius;
// - its other rings run up the branch to TREE_COLLAR_LENGTH branch radii above the foot,
//   widened by TREE_COLLAR times the square of the share of that length still to go, the last
//   on the plain branch.
// The parent is taken as the cylinder of its ring's inner radius about its axis at the fork, so
// that the foot lies within the parent's faces. An option of edition 2.00; at TREE_COLLAR 0
// nothing changes.
#ifndef TOLVO_COLLAR_H
#define TOLVO_COLLAR_H

#include "CVector.h"
#include "SegmentRings.h"

// Where a branch leaves its parent: the parent's growth direction there, and the radius and the
// vertex count of the parent's ring the branch starts in.
struct Junction {
    CVector axis;
    float radius = 0.0f;
    int sides = 0;
};

// Rings the collar adds to a branch's first segment: its foot, one between, its end.
constexpr int kCollarRings = 3;
static_assert(kCollarRings <= kMostAddedRings);

// The share of the parent's inner radius that a branch's first ring may take: below 1, so that
// rounding never lets the ring touch the parent's surface.
constexpr float kHiddenShare = 0.95f;

// The inner radius of the parent's ring at `junction`: from its axis to the middle of its sides;
// 0 for a ring of fewer than 3 vertices.
float inner_radius(const Junction& junction);

// Shapes `rings`, a branch's first segment with plain rings of `sides` vertices, into its collar:
// `base_radius` is the radius of its plain bottom ring, `segment_length` the segment's length,
// `junction` where the branch leaves its parent.
void shape_collar(SegmentRings& rings, int sides, float base_radius, float segment_length, const Junction& junction);

// Ring k of n vertices of a collared segment, 0 its bottom ring to kCollarRings the collar's
// end, into out.
void write_collar_ring(const SegmentRings& rings, Vector* out, int n, int k);

#endif
