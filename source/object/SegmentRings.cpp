#include "SegmentRings.h"

#include "Collar.h"
#include "Segment.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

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
    if ((first || last) && swell[k] == 0.0f) {
        // The plain ring: its points as the recursion made them.
        const CVector* plain = first ? bottom : upper;
        for (int i = 0; i < n; ++i) out[i] = to_host_vector(plain[i]);
        return;
    }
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
