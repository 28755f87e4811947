// The branch recursion: one call grows one segment of one branch.
#include <cmath>

#include "Collar.h"
#include "RootFlare.h"
#include "Segment.h"
#include "SegmentRings.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

namespace {

// What shapes a segment: nothing, the collar of a branch's first segment, or the root flare of
// a trunk segment below the flare's height.
enum class Shaping { None, Collar, Flare };

// The shaping of segment s of a branch at `depth`; `first`: the branch's first segment, where
// it leaves its parent. `whole`: the segment emits its bottom ring and its quads, which added
// rings go between. Decided from the parameters and the indices alone, so that both passes
// agree.
Shaping shaping_of(bool first, int depth, int s, bool whole)
{
    if (first && whole && collar_on()) return Shaping::Collar;
    // The trunk's rings below the flare's height widen whether or not the segment has quads, so
    // that every ring of the trunk lies on one surface.
    if (depth == 0 && flare_reaches(Tolvo.climb[s])) return Shaping::Flare;
    return Shaping::None;
}

// Rings a shaping adds between the bottom and the upper ring of a segment: none when the
// segment is not whole.
int added_rings(Shaping shaping, bool whole)
{
    if (!whole || shaping == Shaping::None) return 0;
    return shaping == Shaping::Collar ? kCollarRings : kFlareRings;
}

// What the recursion knows of a segment when it writes its wood.
struct SegmentPlace {
    const CVector* bottom; // its plain rings, and their centres on the branch's axis
    const CVector* upper;
    CVector base;
    CVector top;
    int n, s, S;
    float base_radius; // of the bottom ring
    float length;      // of the segment
    bool bottom_ring, has_quads, ends_branch;
};

// The wood of a segment that a collar or a root flare shapes, into the tree's mesh at its
// counters: as a plain segment's, with the rings it adds and a band of quads below each. Kept
// out of the recursion, so that the plain segments' calls need no room for its rings.
template <Pass pass>
[[gnu::noinline]] void write_shaped_segment(CTolvo& tree, Shaping shaping, const SegmentPlace& at, const Junction* junction)
{
    const int n = at.n;
    const bool whole = at.bottom_ring && at.has_quads;
    const int added = added_rings(shaping, whole);
    SegmentRings rings(at.bottom, at.upper, at.base, at.top);
    if constexpr (pass == Pass::Fill) {
        if (shaping == Shaping::Collar) shape_collar(rings, n, at.base_radius, at.length, *junction);
        else shape_flare(rings, tree.climb[at.s], tree.climb[at.s + 1], whole);
    }

    if (at.bottom_ring) {
        if constexpr (pass == Pass::Fill) rings.write_ring(tree.points + tree.n_points, n, 0);
        tree.n_points += n;
    }
    if (!at.has_quads) return;
    // As for plain segments: no quads whose bottom ring would lie before the first point.
    if (tree.n_points >= n) {
        float vb = 0.0f;
        float vt = 0.0f;
        if constexpr (pass == Pass::Fill) segment_v(at.s, at.S, vb, vt);
        // Each added ring with the band below it, then the band up to the upper ring, which the
        // next segment or the closing ring emits.
        for (int k = 1; k <= added + 1; ++k) {
            if constexpr (pass == Pass::Fill)
                write_band(tree.polygons, GetUVWData(tree.uvw_tag), tree.selection, tree.n_points, tree.n_polygons, n,
                           rings.v_at(k - 1, vb, vt), rings.v_at(k, vb, vt));
            tree.n_polygons += n;
            if (k > added) break;
            if constexpr (pass == Pass::Fill) rings.write_ring(tree.points + tree.n_points, n, k);
            tree.n_points += n;
        }
    }
    if (at.ends_branch) {
        if constexpr (pass == Pass::Fill) rings.write_ring(tree.points + tree.n_points, n, added + 1);
        tree.n_points += n;
    }
}

} // namespace

template <Pass pass>
void CTolvo::make(CMatrix matrix, CVector pos, float length, float radius, int sides, int branch, CVector* ring, int depth,
                  int segment, const Junction* junction)
{
    const int S = TREE_SEGMENTS;
    const int N = TREE_LEVELS * TREE_SEGMENTS; // the driver keeps this within 0 ... 1600
    const int s = segment;
    const int n = sides;

    if (s > N - 1) return;
    if (TREE_CONTINUOUS && depth >= TREE_MAX_DEPTH) return;
    if (pass == Pass::Count && !CountBudget.visit()) return;

    const bool ends_level = s % S == S - 1;
    const bool ends_branch = TREE_CONTINUOUS ? s == N - 1 : ends_level;

    // The count pass follows exactly the path of the fill pass, which depends only on segment
    // indices, radii and the table; it skips the geometry, which decides no count.
    RingRoom<kMaxSides> upper;
    CVector* const Point = upper.ring();
    CVector vec;
    float jx = 0.0f;
    float jz = 0.0f;
    if constexpr (pass == Pass::Fill) {
        if (branch != 0) ring_points(ring, n, taper[s], radius, 0.0f, 0.0f, 0.0f, matrix, pos);

        bend(matrix, TREE_BEND_X / static_cast<float>(N), TREE_BEND_Z / static_cast<float>(N));
        if (TREE_GRAVITY != 0.0f) droop(matrix, TREE_GRAVITY);

        if (!ends_level) {
#if TOLVO_EDITION == 120
            jx = TREE_RADIUS * Z(s) * TREE_JITTER * 0.25f;
            jz = TREE_RADIUS * Z(s + 1) * TREE_JITTER * 0.25f;
#else
            jx = TREE_RADIUS * Z(s) * Loose.TREE_JITTER;
            jz = TREE_RADIUS * Z(s + 1) * Loose.TREE_JITTER;
#endif
        }
        ring_points(Point, n, taper[s + 1], radius, jx, length / static_cast<float>(S), jz, matrix, pos);

        vec = CVector(0.0f, length / static_cast<float>(S), 0.0f);
        vec.mult_matrix(matrix);
        vec = vec + pos;
    }

    // The segment's bottom ring goes in where the segment below is thick enough, its quads where
    // it is itself. A collar or a root flare reshapes its rings and adds rings between them.
    const bool bottom_ring = s == 0 || taper[s - 1] * radius >= TREE_MIN_RADIUS;
    const bool has_quads = taper[s] * radius >= TREE_MIN_RADIUS;
    const Shaping shaping = shaping_of(junction != nullptr, depth, s, bottom_ring && has_quads);
    if (shaping != Shaping::None) {
        write_shaped_segment<pass>(*this, shaping,
                                   SegmentPlace{ring, Point, pos, vec, n, s, S, taper[s] * radius, length / static_cast<float>(S),
                                                bottom_ring, has_quads, ends_branch},
                                   junction);
    } else {
        if (bottom_ring) {
            if constexpr (pass == Pass::Fill)
                for (int i = 0; i < n; ++i) points[n_points + i] = to_host_vector(ring[i]);
            n_points += n;
        }

        if (has_quads) {
            // Quads need the n points of their bottom ring before them; with fewer points so far
            // (a ring that was never emitted anywhere) their indices would fall below zero.
            if (n_points >= n) {
                if constexpr (pass == Pass::Fill)
                    write_quads(polygons, GetUVWData(uvw_tag), selection, n_points, n_polygons, n, s, S);
                n_polygons += n;
            }
            if (ends_branch) {
                if constexpr (pass == Pass::Fill)
                    for (int i = 0; i < n; ++i) points[n_points + i] = to_host_vector(Point[i]);
                n_points += n;
            }
        }
    }

    make_leaves<pass>(s, radius, matrix, vec, jx, jz);

    CMatrix newMatrix;
    if (TREE_CONTINUOUS || !ends_level) {
        newMatrix.set_identity();
        newMatrix.mult_ruv(matrix);
        const float next_length = ends_level ? length * TREE_LENGTH_FACTOR : length;
        make<pass>(newMatrix, vec, next_length, radius, n, 0, Point, depth, s + 1, nullptr);
    }

    if (!ends_level) return;
    if (TREE_CONTINUOUS && depth == 0 && s < static_cast<long long>(TREE_BARE_LEVELS) * S) return;

    // The children leave this branch in its upper ring, which is centred on vec (a level end has
    // no jitter).
    Junction fork;
    if constexpr (pass == Pass::Fill) fork = Junction{matrix.v2, taper[s + 1] * radius, n};

    for (int j = 1; j <= TREE_BRANCHES; ++j) {
        if (pass == Pass::Count && !CountBudget.visit()) return;
#if TOLVO_EDITION != 120
        if (!survives(Z(static_cast<long long>(s) + j), Loose.TREE_RND_DROP)) continue;
#endif
        const int child_n = child_sides(taper[s], radius, TREE_SIDES, TREE_RADIUS);
        float child_length = 0.0f;
        if constexpr (pass == Pass::Fill) {
#if TOLVO_EDITION == 120
            const float tilt = TREE_BRANCH_ANGLE;
            const float turn = to_float(2.0 * kPi / TREE_BRANCHES * j + TREE_BRANCH_TWIST);
            child_length = length * TREE_RADIUS_FACTOR * TREE_LENGTH_FACTOR;
#else
            const double random_turn = kPi * Z(j);
            const float tilt = to_float(TREE_BRANCH_ANGLE + random_turn * Loose.TREE_RND_ANGLE);
            const float turn = to_float(random_turn * Loose.TREE_RND_TWIST + 2.0 * kPi / TREE_BRANCHES * j +
                                        static_cast<double>(TREE_BRANCH_TWIST) * ((s + 1) / S));
            child_length = to_float(static_cast<double>(length) * TREE_RADIUS_FACTOR * TREE_LENGTH_FACTOR *
                                    (1.0 + static_cast<double>(Z(static_cast<long long>(s) + j)) * Loose.TREE_RND_LENGTH));
#endif
            newMatrix.set_identity();
            newMatrix.rotiere(tilt, turn);
            newMatrix.mult_ruv(matrix);
        }
        make<pass>(newMatrix, vec, child_length, radius * TREE_RADIUS_FACTOR, child_n, j, Point, depth + 1, s + 1, &fork);
    }
}

template void CTolvo::make<Pass::Count>(CMatrix, CVector, float, float, int, int, CVector*, int, int, const Junction*);
template void CTolvo::make<Pass::Fill>(CMatrix, CVector, float, float, int, int, CVector*, int, int, const Junction*);
