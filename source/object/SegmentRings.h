// The rings of one segment of the wood as the branch recursion writes them: its bottom ring, the
// rings a collar (Collar.h) or a root flare (RootFlare.h) adds above it, and its upper ring, with
// a band of quads below each ring but the bottom one. A plain segment has no added ring and
// writes its two rings as the recursion made them. A shaped one may move its bottom ring, and
// lays each added ring a share of the way up the segment, between the plain rings, widened about
// the branch's axis by a share of its own.
#ifndef TOLVO_SEGMENTRINGS_H
#define TOLVO_SEGMENTRINGS_H

#include "CMatrix.h"
#include "CVector.h"
#include "tolvo_sdk.h"

// The most rings a collar or a flare adds to one segment.
constexpr int kMostAddedRings = 6;

// What shapes a segment: nothing, the collar of a branch's first segment, or the root flare of
// a trunk segment below the flare's height.
enum class Shaping { None, Collar, Flare };

// The shaping of segment s of a branch at `depth`; `first`: the branch's first segment, where
// it leaves its parent. `whole`: the segment emits its bottom ring and its quads, which added
// rings go between. Decided from the parameters and the indices alone, so that both passes
// agree.
Shaping shaping_of(bool first, int depth, int s, bool whole);

// Rings a shaping adds between the bottom and the upper ring of a segment (none when the
// segment is not whole).
int added_rings(Shaping shaping, bool whole);

struct SegmentRings {
    // The segment's rings as the plain tree has them, and their centres on the branch's axis,
    // without jitter: the segment's position and the top of the segment.
    const CVector* bottom = nullptr;
    const CVector* upper = nullptr;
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
    // branch's frame at its base; the parent's axis and the inner radius of its ring there (the
    // distance from the axis to the middle of its sides); the radius of the bottom ring laid
    // into the parent's; how far the collar reaches up the segment from where the branch leaves
    // the parent, as a share of it; and how far its foot spreads over the parent, in the
    // branch's radius.
    bool collar = false;
    CMatrix base_frame;
    CVector parent_axis;
    float parent_inner = 0.0f;
    float sunk_radius = 0.0f;
    float reach = 0.0f;
    float spread = 0.0f;

    // Ring k of n vertices into out.
    void write_ring(Vector* out, int n, int k) const;
    // The texture's v at ring k of a segment whose v runs from vb at its bottom to vt at its top.
    float v_at(int k, float vb, float vt) const;
};

#endif
