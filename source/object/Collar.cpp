#include "Collar.h"

#include <cmath>

#include "Segment.h"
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

// Shares of the branch's first segment: by this one a vertex of the branch is taken to have left
// its parent, so that a branch running along its parent still has room for its collar; and the
// collar ends by this one, so that a band up to the segment's upper ring remains.
constexpr float kLatestExit = 0.6f;
constexpr float kMostReach = 0.9f;

// The part of v across the unit axis a.
CVector across(const CVector& v, const CVector& a) { return v - a * v.dot(a); }

float length_of(const CVector& v) { return std::sqrt(v.dot(v)); }

// The share of the segment at which the line of vertex i (from its bottom ring to its upper ring)
// leaves the parent: 0 for a line that starts outside it, kLatestExit for one that leaves it
// later or never.
float exit_share(const SegmentRings& r, int i)
{
    const CVector p = across(r.bottom[i] - r.base, r.parent_axis);
    const CVector v = across(r.upper[i] - r.bottom[i], r.parent_axis);
    // |p + t v| = inner: a t^2 + 2 b t + c = 0, with c < 0 while the line starts inside.
    const float a = v.dot(v);
    const float b = p.dot(v);
    const float c = p.dot(p) - r.parent_inner * r.parent_inner;
    if (!(c < 0.0f)) return 0.0f;
    if (!(a > 0.0f)) return kLatestExit;
    const float t = (std::sqrt(b * b - a * c) - b) / a;
    return t < kLatestExit ? t : kLatestExit;
}

// The share of the segment at which ring k (1 the foot ... kCollarRings the end) meets the line
// of a vertex that leaves the parent at `exit`.
float ring_share(const SegmentRings& r, int k, float exit)
{
    const float room = kMostReach - exit;
    const float reach = r.reach < room ? r.reach : room;
    return exit + reach * (static_cast<float>(k - 1) / static_cast<float>(kCollarRings - 1));
}

// The foot's vertex on the line of vertex i: where the line leaves the parent, moved along the
// parent's surface away from the branch by `spread` branch radii and put back onto the parent.
// A line that has not left the parent by kLatestExit keeps its point there.
CVector foot(const SegmentRings& r, int i, float exit)
{
    const CVector e = between(r.bottom[i], r.upper[i], exit);
    if (!(exit < kLatestExit)) return e;
    const CVector centre = between(r.base, r.top, exit);
    const CVector from_axis = across(e - r.base, r.parent_axis);
    const float from_axis_length = length_of(from_axis);
    if (!(from_axis_length > 0.0f)) return e;
    const CVector normal = from_axis / from_axis_length;
    const CVector radial = e - centre; // the branch's own radius there
    const CVector away = radial - normal * radial.dot(normal);
    const float away_length = length_of(away);
    if (!(away_length > 0.0f)) return e;
    const CVector moved = e + away * (r.spread * length_of(radial) / away_length) - r.base;
    const float height = moved.dot(r.parent_axis);
    const CVector side = moved - r.parent_axis * height;
    const float side_length = length_of(side);
    if (!(side_length > 0.0f)) return e;
    return r.base + r.parent_axis * height + side * (r.parent_inner / side_length);
}

} // namespace

float inner_radius(const Junction& junction)
{
    if (junction.sides < 3) return 0.0f;
    const float inner = junction.radius * cos_f(to_float(kPi / junction.sides));
    return inner > 0.0f ? inner : 0.0f;
}

void shape_collar(SegmentRings& rings, int sides, float base_radius, float segment_length, const Junction& junction)
{
    const float strength = collar_strength();
    rings.added = kCollarRings;
    rings.collar = true;
    rings.parent_axis = junction.axis;
    rings.parent_inner = inner_radius(junction);
    rings.spread = strength;
    // The collar's length in branch radii, as a share of the segment.
    const float reach = segment_length > 0.0f ? collar_length() * base_radius / segment_length : 0.0f;
    rings.reach = reach >= 0.0f ? reach : 0.0f;
    // The first ring as wide as the collar asks, but no wider than the parent hides.
    const float wide = base_radius * (1.0f + strength);
    const float hidden = kHiddenShare * rings.parent_inner;
    const float sunk = wide < hidden ? (wide > 0.0f ? wide : 0.0f) : hidden;
    rings.sunk_share = base_radius > 0.0f ? sunk / base_radius : 0.0f;

    // The widening eases from the foot to 0 at the collar's end with the square of the share of
    // the collar still to go. Each ring's share of the segment, for the texture's v, is its
    // vertices' mean.
    for (int k = 1; k <= kCollarRings; ++k) {
        const float rest = 1.0f - static_cast<float>(k - 1) / static_cast<float>(kCollarRings - 1);
        rings.swell[k] = strength * (rest * rest);
        rings.along[k] = 0.0f;
    }
    for (int i = 0; i < sides; ++i) {
        const float exit = exit_share(rings, i);
        for (int k = 1; k <= kCollarRings; ++k) rings.along[k] = rings.along[k] + ring_share(rings, k, exit);
    }
    for (int k = 1; k <= kCollarRings; ++k)
        rings.along[k] = sides > 0 ? rings.along[k] / static_cast<float>(sides) : ring_share(rings, k, 0.0f);
}

void write_collar_ring(const SegmentRings& r, Vector* out, int n, int k)
{
    if (k == 0) {
        // The plain ring's offsets from its centre, scaled, with their part along the parent's
        // axis taken away: each vertex keeps its distance from that axis and lies in the plane
        // of the parent's ring.
        for (int i = 0; i < n; ++i)
            out[i] = to_host_vector(r.base + across((r.bottom[i] - r.base) * r.sunk_share, r.parent_axis));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float exit = exit_share(r, i);
        if (k == 1) {
            out[i] = to_host_vector(foot(r, i, exit));
            continue;
        }
        const float t = ring_share(r, k, exit);
        const CVector q = between(r.bottom[i], r.upper[i], t);
        const CVector centre = between(r.base, r.top, t);
        const float g = r.swell[k];
        out[i] = to_host_vector(g == 0.0f ? q : centre + (q - centre) * (1.0f + g));
    }
}
