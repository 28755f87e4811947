// The rings of a segment of the wood that a collar (Collar.h) or a root flare (RootFlare.h)
// shapes: its bottom ring, the rings the shaping adds above it, and its upper ring, each with a
// band of quads below it but the bottom one. Each ring lies a share of the way up the segment,
// between the plain rings, and is widened about the branch's axis by a share of its own; a ring
// not widened is the plain one, point for point. The branch recursion writes plain segments
// itself.
#ifndef TOLVO_SEGMENTRINGS_H
#define TOLVO_SEGMENTRINGS_H

#include "CVector.h"
#include "tolvo_sdk.h"

// The most rings a collar or a flare adds to one segment.
constexpr int kMostAddedRings = 6;

struct SegmentRings {
    // The plain rings and their centres; the shaping sets the rest.
    SegmentRings(const CVector* bottom_, const CVector* upper_, const CVector& base_, const CVector& top_)
        : bottom(bottom_), upper(upper_), base(base_), top(top_)
    {}

    // The segment's rings as the plain tree has them, and their centres on the branch's axis,
    // without jitter: the segment's position and the top of the segment.
    const CVector* bottom;
    const CVector* upper;
    CVector base;
    CVector top;
    // Rings added between the bottom and the upper ring.
    int added = 0;
    // Per ring, from 0, the bottom ring, to added + 1, the upper ring: the share of the way up the
    // segment, and how much the ring widens (its radius grows by this share; 0 keeps it exactly).
    float along[kMostAddedRings + 2] = {0.0f, 1.0f};
    float swell[kMostAddedRings + 2] = {};
    // 0: every ring widens evenly all round; otherwise its widening gathers into this many lobes.
    int lobes = 0;
    // A collar's (Collar.h), which writes its bottom ring and the rings it adds itself: the
    // parent's axis and the inner radius of its ring there (the distance from the axis to the
    // middle of its sides); the radius of the bottom ring laid into the parent's, as a share of
    // the plain one's; how far the collar reaches up the segment from where the branch leaves
    // the parent, as a share of it; and how far its foot spreads over the parent, in the
    // branch's radius.
    bool collar = false;
    CVector parent_axis;
    float parent_inner = 0.0f;
    float sunk_share = 0.0f;
    float reach = 0.0f;
    float spread = 0.0f;

    // Ring k of n vertices into out.
    void write_ring(Vector* out, int n, int k) const;
    // The texture's v at ring k of a segment whose v runs from vb at its bottom to vt at its top.
    float v_at(int k, float vb, float vt) const;
};

#endif
