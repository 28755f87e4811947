#include "Collar.h"

#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

namespace {

// The two parameters; edition 1.20 has neither, and no collar.
float collar_strength()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_COLLAR;
#else
    return 0.0f;
#endif
}

float collar_length()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_COLLAR_LENGTH;
#else
    return 0.0f;
#endif
}

// How far up the segment the collar reaches, as a share of it: TREE_COLLAR_LENGTH base radii,
// at most nine tenths of the segment, so that a band up to the segment's upper ring remains.
float collar_reach(float base_radius, float segment_length)
{
    constexpr float kMostReach = 0.9f;
    if (!(segment_length > 0.0f)) return 0.0f;
    const float reach = collar_length() * base_radius / segment_length;
    if (!(reach >= 0.0f)) return 0.0f; // negative, or not a number
    return reach < kMostReach ? reach : kMostReach;
}

} // namespace

bool collar_on() { return collar_strength() > 0.0f; }

float hidden_radius(const Junction& junction)
{
    if (junction.sides < 3) return 0.0f;
    const float inner = junction.radius * cos_f(to_float(kPi / junction.sides));
    return inner > 0.0f ? kHiddenShare * inner : 0.0f;
}

void shape_collar(SegmentRings& shape, float base_radius, float segment_length, const Junction& junction)
{
    const float strength = collar_strength();
    const float reach = collar_reach(base_radius, segment_length);
    shape.added = kCollarRings;
    shape.lobes = 0;
    // The widening eases from TREE_COLLAR at the base to 0 at the collar's last ring, with the
    // square of the way still to go: steep where the branch leaves its parent, smooth where the
    // collar ends.
    for (int k = 0; k <= kCollarRings; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(kCollarRings);
        const float rest = 1.0f - u;
        shape.along[k] = reach * u;
        shape.swell[k] = strength * (rest * rest);
    }
    shape.along[kCollarRings + 1] = 1.0f;
    shape.swell[kCollarRings + 1] = 0.0f;

    // The first ring as wide as the collar asks, but no wider than the parent hides.
    const float wide = base_radius * (1.0f + strength);
    const float hidden = hidden_radius(junction);
    shape.sunk = true;
    shape.parent_axis = junction.axis;
    shape.sunk_radius = wide < hidden ? (wide > 0.0f ? wide : 0.0f) : hidden;
}
