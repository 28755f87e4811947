#include "SegmentRings.h"

#include "Collar.h"
#include "RootFlare.h"
#include "Segment.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

Shaping shaping_of(bool first, int depth, int s, bool whole)
{
    if (first && whole && collar_on()) return Shaping::Collar;
    // The trunk's rings below the flare's height widen whether or not the segment has quads, so
    // that every ring of the trunk lies on one surface.
    if (depth == 0 && flare_reaches(Tolvo.climb[s])) return Shaping::Flare;
    return Shaping::None;
}

int added_rings(Shaping shaping, bool whole)
{
    if (!whole) return 0;
    switch (shaping) {
    case Shaping::Collar: return kCollarRings;
    case Shaping::Flare: return kFlareRings;
    default: return 0;
    }
}

namespace {

// The share of a ring's widening that vertex i of n takes: 1 all round without lobes; with
// them, 1 at the crest of each lobe and a quarter between lobes, so that the flare reads as
// buttresses rather than as a star.
float lobe_share(int lobes, int n, int i)
{
    if (lobes <= 0) return 1.0f;
    const float alpha = to_float(2.0 * kPi / n) * static_cast<float>(i); // the ring's own angle, as ring_points has it
    const float crest = 0.5f * (1.0f + cos_f(static_cast<float>(lobes) * alpha));
    return 0.25f + 0.75f * (crest * crest);
}

} // namespace

void SegmentRings::write_ring(Vector* out, int n, int k) const
{
    if (collar && k <= added) return write_collar_ring(*this, out, n, k);
    const bool first = k == 0;
    const bool last = k == added + 1;
    const CVector centre = first ? base : last ? top : between(base, top, along[k]);
    for (int i = 0; i < n; ++i) {
        const CVector q = first ? bottom[i] : last ? upper[i] : between(bottom[i], upper[i], along[k]);
        const float g = swell[k] * lobe_share(lobes, n, i);
        out[i] = to_host_vector(g == 0.0f ? q : centre + (q - centre) * (1.0f + g));
    }
}

float SegmentRings::v_at(int k, float vb, float vt) const
{
    if (k == 0) return vb;
    if (k == added + 1) return vt;
    return vb + (vt - vb) * along[k];
}
