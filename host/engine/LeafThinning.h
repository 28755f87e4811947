// A coarser crown: a deterministic share of the leaf cards is left out and the cards that
// stay are enlarged about their centres, so that together they cover the area all of them
// covered; a card that would stick out of the crown's box is moved back into it. The cards kept for a share are among those kept for every larger share, so that
// coarser levels of detail lose leaves and never swap them.
#ifndef TOLVO_HOST_ENGINE_LEAFTHINNING_H
#define TOLVO_HOST_ENGINE_LEAFTHINNING_H

#include <span>
#include <vector>

#include "host/engine/LeafCards.h"

namespace host::engine {

struct ThinnedLeaves {
    std::vector<Point3> points;    // every point, those of kept cards enlarged
    std::vector<int32_t> polygons; // the kept polygons, ascending
    size_t cards = 0, kept_cards = 0;
};

// Whether card `card` stays when the share `keep` (0 to 1) of the cards is kept.
bool KeepsCard(int32_t card, double keep);

// At least one card stays while there is one; `keep` at 1 or above keeps every card unchanged.
ThinnedLeaves ThinLeaves(std::span<const Point3> points, std::span<const TvPolygon> polygons, double keep);

} // namespace host::engine

#endif
