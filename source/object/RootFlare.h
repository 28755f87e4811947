// The root flare: the trunk widens toward the ground, as a trunk does where its roots spread,
// instead of standing on the ground as a plain cone. Every trunk ring below the flare's height
// (TREE_FLARE_HEIGHT, measured along the trunk) widens by TREE_FLARE times the square of the
// share of that height still to climb, evenly all round or gathered into TREE_FLARE_LOBES
// buttresses; the trunk's segments there gain rings, so that the flare is a curve, the last at
// the flare's height. Above it the trunk is the plain tree's, point for point. An option of
// edition 2.00; at TREE_FLARE 0 nothing changes.
#ifndef TOLVO_ROOTFLARE_H
#define TOLVO_ROOTFLARE_H

#include "CVector.h"
#include "SegmentRings.h"

// Rings the flare adds to each trunk segment below its height.
constexpr int kFlareRings = 6;
static_assert(kFlareRings <= kMostAddedRings);

// How much a trunk ring at `height` widens: TREE_FLARE at the ground, falling with the square of
// the share of the flare's height still to climb, 0 from the flare's height on.
float flare_swell(float height);

// Shapes `rings`, a trunk segment with its plain rings, into its part of the flare: `climb_bottom`
// and `climb_top` are the lengths climbed along the trunk to its bottom and its top. `whole`: the
// segment emits its bottom ring and its quads, and gains the flare's rings; otherwise only its
// rings widen.
void shape_flare(SegmentRings& rings, float climb_bottom, float climb_top, bool whole);

#endif
