// The collar: where a branch leaves its parent, its base swells and blends into the parent
// instead of showing as a tube pushed into it. The branch's first ring, centred on the parent's
// axis as every branch's is, is laid into the plane of the parent's ring there and widened as far
// as the parent hides it, so that no open rim shows; the collar's rings above it swell the branch
// and ease back to its own radius (TREE_COLLAR how much, TREE_COLLAR_LENGTH how far up, in the
// branch's radius at its base). An option of edition 2.00; at TREE_COLLAR 0 nothing changes.
#ifndef TOLVO_COLLAR_H
#define TOLVO_COLLAR_H

#include "CMatrix.h"
#include "CVector.h"
#include "SegmentRings.h"

// Where a branch leaves its parent: the parent's growth direction there, and the radius and the
// vertex count of the parent's ring the branch starts in.
struct Junction {
    CVector axis;
    float radius = 0.0f;
    int sides = 0;
};

// Rings the collar adds to a branch's first segment.
constexpr int kCollarRings = 3;
static_assert(kCollarRings <= kMostAddedRings);

// The share of the parent's inner radius (its ring's distance from the axis to the middle of
// its sides) that a branch's first ring may take: kept below 1, so that rounding never lets the
// ring touch the parent's surface.
constexpr float kHiddenShare = 0.95f;

// Whether the branches of this build grow collars.
bool collar_on();

// The widest first ring the parent of `junction` hides: kHiddenShare of its inner radius, or 0
// for a parent ring of fewer than 3 vertices.
float hidden_radius(const Junction& junction);

// Shapes `shape`, a branch's first segment with its plain rings, its centres and its frame at the
// base set, into its collar: `base_radius` is the radius of its plain bottom ring,
// `segment_length` the segment's length, `junction` where the branch leaves its parent.
void shape_collar(SegmentRings& shape, float base_radius, float segment_length, const Junction& junction);

#endif
