#include "RootFlare.h"

#include "Tolvo.h"

namespace {

// The three parameters; edition 1.20 has none of them, and no flare.
float flare_strength()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_FLARE;
#else
    return 0.0f;
#endif
}

float flare_height()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_FLARE_HEIGHT;
#else
    return 0.0f;
#endif
}

int flare_lobes()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_FLARE_LOBES;
#else
    return 0;
#endif
}

} // namespace

float flare_swell(float height)
{
    if (!flare_reaches(height)) return 0.0f;
    const float rest = 1.0f - height / flare_height();
    return flare_strength() * (rest * rest);
}

void shape_flare(SegmentRings& shape, float climb_bottom, float climb_top, bool whole)
{
    shape.added = whole ? kFlareRings : 0;
    shape.lobes = flare_lobes();

    // The share of the segment below the flare's height. A segment the flare covers whole has its
    // rings spread evenly over it; one the flare ends in has them up to the flare's height, the
    // last one there, where nothing is widened.
    const float rise = climb_top - climb_bottom;
    const float below = rise > 0.0f ? (flare_height() - climb_bottom) / rise : 1.0f;
    const bool ends_here = below < 1.0f;
    const int n = shape.added;
    shape.along[0] = 0.0f;
    shape.swell[0] = flare_swell(climb_bottom);
    for (int k = 1; k <= n; ++k) {
        shape.along[k] =
            ends_here ? below * static_cast<float>(k) / static_cast<float>(n) : static_cast<float>(k) / static_cast<float>(n + 1);
        shape.swell[k] = ends_here && k == n ? 0.0f : flare_swell(climb_bottom + rise * shape.along[k]);
    }
    shape.along[n + 1] = 1.0f;
    shape.swell[n + 1] = flare_swell(climb_top);
}
