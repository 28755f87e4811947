// The leaf step: copies of the leaf shape on the segments at the top of the tree.
#include <cmath>
#include <cstdint>

#include "Segment.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

namespace {

// The leaf frame's alignment toward the vertical by LEAF_ALIGN, keeping its compass heading.
void align(CMatrix& tempMatrix, float leaf_align)
{
    CVector tempvec = tempMatrix.v2;
    const float phi = heading(tempvec);
    // Taking out the heading first leaves the tilt of v2 to be read from y and z alone and changed
    // by one turn about x; the last rotation puts the heading back.
    tempMatrix.rotiere(0.0f, phi);

    tempvec = tempMatrix.v2;
    float F = 0.0f;
    if (!(std::fabs(tempvec.y) < 1e-7 && std::fabs(tempvec.z) < 1e-7)) F = atan2_f(tempvec.z, tempvec.y);
    // The two signs of leaf_align aim at opposite verticals: with F = pi / 2, a value of 1 turns
    // by -pi / 2 and -1 by pi / 2, while 0.5 turns by -pi / 4.
    const double a = leaf_align > 0.0f ? F - kPi : -static_cast<double>(F);
    tempMatrix.rotiere_x(to_float(a * leaf_align));
    tempMatrix.rotiere(0.0f, -phi);
}

// Writes one leaf: the shape's points scaled, through `tempMatrix` to vec + versch, then its
// polygons.
void write_leaf(const CMatrix& tempMatrix, const CVector& vec, const CVector& versch, float sigma)
{
    const float size = Tolvo.LEAF_SIZE;
    const float stretch = Tolvo.LEAF_STRETCH;
    const int shape_points = Blatt.n_source_points;
    for (int k = 0; k < shape_points; ++k) {
        const CVector p = from_host_vector(Blatt.source_points[k]);
        // Only y is stretched: with size 2, stretch 1.5 and sigma 0.5, the corner (10, 20, 0) of
        // the built-in quad becomes (10, 30, 0).
        CVector bvec(p.x * size * sigma, p.y * size * stretch * sigma, p.z * size * sigma);
        bvec.mult_matrix(tempMatrix);
        bvec = bvec + vec + versch;
        Blatt.points[Blatt.n_points + k] = to_host_vector(bvec);
    }

    // The copy's polygons refer to its own points: shift the shape's indices by the points
    // emitted before it. Wrapping arithmetic keeps a shape with absurd indices defined.
    const uint32_t shift = static_cast<uint32_t>(Blatt.n_points);
    const UVWHandle source_uvw = Blatt.source_uvw_tag != nullptr ? GetUVWData(Blatt.source_uvw_tag) : nullptr;
    const UVWHandle uvw = GetUVWData(Blatt.uvw_tag);
    const int Q0 = Blatt.n_polygons;
    for (int k = 0; k < Blatt.n_source_polygons; ++k) {
        const HostPolygon& src = Blatt.source_polygons[k];
        auto at = [shift](int32_t index) { return static_cast<int32_t>(static_cast<uint32_t>(index) + shift); };
        Blatt.polygons[Q0 + k] = HostPolygon{at(src.a), at(src.b), at(src.c), at(src.d)};
        if (source_uvw != nullptr) {
            UVWQuad u;
            GetUVWFace(source_uvw, k, &u);
            SetUVWFace(uvw, Q0 + k, u);
        }
        Blatt.selection->Select(Q0 + k);
    }
}

} // namespace

// Both passes go through the same drop test and the same break at the tip, so that, while the
// budget holds, Fill writes as many points and polygons as Count added up. A new condition for
// skipping a leaf has to apply to both.
template <Pass pass>
void make_leaves(int segment, float radius, const CMatrix& matrix, const CVector& vec, float jx, float jz)
{
    const CTolvo& t = Tolvo;
    const int N = t.TREE_LEVELS * t.TREE_SEGMENTS;
    const int s = segment;
    // With N = 12 and LEAF_SEGMENTS 3, segments 8 to 11 pass. The subtraction is widened so that a
    // huge LEAF_SEGMENTS cannot overflow it.
    if (s < static_cast<long long>(N) - t.LEAF_SEGMENTS - 1) return;

    const int leaves_per_ring = t.LEAF_COUNT;
    const bool tip = s == N - 1;
    const float rho = t.taper[s + 1] * radius;
    const float beta = to_float(2.0 * kPi / leaves_per_ring);
    const int shape_points = Blatt.n_source_points;
    const int shape_polygons = Blatt.n_source_polygons;

    for (int i = 0; i < leaves_per_ring; ++i) {
        // Charged before the drop test, so that a huge LEAF_COUNT with nearly all its leaves
        // dropped still runs into the limit.
        if (pass == Pass::Count && !CountBudget.visit()) return;
#if TOLVO_EDITION != 120
        // Leaf i of a segment shares its z with leaf i - 1 of the next one, and the same z decides
        // both the drop and the random turns. Leaf 0 is exempt from the drop, so the tip keeps its
        // single leaf.
        const float z = Z(static_cast<long long>(s) + i);
        if (i != 0 && !survives(z, Loose.LEAF_RND_DROP)) continue;
#endif
        if constexpr (pass == Pass::Count) {
            if (!CountBudget.fits(shape_points, shape_polygons)) return;
        } else {
            CMatrix tempMatrix;
            CVector versch;
#if TOLVO_EDITION == 120
            if (t.LEAF_ROTATION != 0.0f) tempMatrix.rotiere_y(t.LEAF_ROTATION);
            if (t.LEAF_ANGLE != 0.0f) tempMatrix.rotiere_x(t.LEAF_ANGLE);
            const double theta_turn = static_cast<double>(t.LEAF_TWIST) * Z(s) * kPi;
#else
            tempMatrix.rotiere_y(to_float(t.LEAF_ROTATION + kPi * z * Loose.LEAF_RND_ROTATION));
            if (tip) tempMatrix.rotiere_x(to_float(kPi * z * Loose.LEAF_RND_ANGLE));
            else tempMatrix.rotiere_x(to_float(t.LEAF_ANGLE + kPi * z * Loose.LEAF_RND_ANGLE));
            const double theta_turn = static_cast<double>(s) * t.LEAF_TWIST + kPi * z * Loose.LEAF_RND_TWIST;
#endif
            if (!tip) {
                const float theta = to_float(theta_turn + static_cast<double>(beta) * i);
                tempMatrix.rotiere(kQuarterTurn, theta);
                versch = CVector(0.0f, 0.0f, rho);
                rotate_pair(versch.x, versch.z, theta);
                // The jitter moves the ring as a whole, so it is added after the turn by theta;
                // added before, it would push each leaf a different way.
                versch.x += jx;
                versch.z += jz;
                versch.mult_matrix(matrix);
            }
            tempMatrix.mult_ruv(matrix);
            // Alignment needs the finished frame: before mult_ruv, v2 is still relative to the
            // segment, and the vertical there is not the tree's.
            if (t.LEAF_ALIGN != 0.0f) align(tempMatrix, t.LEAF_ALIGN);

            const float sigma = t.LEAF_SCALE_BY_RADIUS ? t.taper[s] / t.TREE_RADIUS : 1.0f;
            write_leaf(tempMatrix, vec, versch, sigma);
        }
        // Advanced only now, because write_leaf takes the old totals as the place of this leaf and
        // as its index shift.
        Blatt.n_points += shape_points;
        Blatt.n_polygons += shape_polygons;
        if (tip) break;
    }
}

template void make_leaves<Pass::Count>(int, float, const CMatrix&, const CVector&, float, float);
template void make_leaves<Pass::Fill>(int, float, const CMatrix&, const CVector&, float, float);
