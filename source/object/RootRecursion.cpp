// The root recursion: grown upward like a small tree whose first level (the stem) is never
// emitted, and written into the wood behind the tree, turned upside down.
#include "Segment.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

#if TOLVO_EDITION != 120

// Each call grows one segment: it emits the segment's rings and quads, then recurses into the
// continuation and, at a level's end, into the branches. Count makes the same decisions as Fill
// but only advances the counters, so whatever decides what is emitted must stay outside the
// Fill-only blocks. Writing starts behind the tree's totals, which must be final before the roots
// run.
template <Pass pass>
void CTolvoRoots::make(CMatrix matrix, CVector pos, float length, float radius, int sides, int branch, CVector* ring, int depth,
                       int segment)
{
    const int S = ROOT_SEGMENTS;
    const int N = ROOT_LEVELS * ROOT_SEGMENTS; // the driver keeps this within 0 ... 1600
    const int s = segment;
    const int n = sides;
    // The tree's totals: the roots go behind them.
    const int tree_points = Tolvo.n_points;
    const int tree_polygons = Tolvo.n_polygons;

    // This return also guards the modulo below: with ROOT_SEGMENTS 0, N is 0 and segment 0 leaves
    // here.
    if (s > N - 1) return;
    if (ROOT_CONTINUOUS && depth >= ROOT_MAX_DEPTH) return;
    if (pass == Pass::Count && !CountBudget.visit()) return;

    const bool ends_level = s % S == S - 1;
    const bool ends_root = ROOT_CONTINUOUS ? s == N - 1 : ends_level;
    const bool emits = s >= S;

    RingRoom<kMaxSides> upper;
    CVector* const Point = upper.ring();
    CVector vec;
    if constexpr (pass == Pass::Fill) {
        // A branch draws its first ring over its parent's Point, in its own frame and before any
        // bend; a continuation finds the parent's upper ring there and keeps it.
        if (branch != 0) ring_points(ring, n, taper[s], radius, 0.0f, 0.0f, 0.0f, matrix, pos);

        bend(matrix, ROOT_BEND_X / static_cast<float>(N), ROOT_BEND_Z / static_cast<float>(N));
        if (ROOT_GRAVITY != 0.0f) droop(matrix, ROOT_GRAVITY);

        float jx = 0.0f;
        float jz = 0.0f;
        if (!ends_level) {
            jx = ROOT_RADIUS * Z(s) * Loose.ROOT_JITTER;
            jz = ROOT_RADIUS * Z(s + 1) * Loose.ROOT_JITTER;
        }
        ring_points(Point, n, taper[s + 1], radius, jx, length / static_cast<float>(S), jz, matrix, pos);
    }

    // A growth-space point is written turned half about the line at height
    // (ROOT_LENGTH + ROOT_OFFSET) / 2: what grows up hangs down below ROOT_OFFSET.
    const float top = ROOT_LENGTH + ROOT_OFFSET;
    // With top = 110, a point at height 130 lands at -20. Negating x along with y makes this a
    // rotation, not a mirror image, so the quads keep their winding.
    auto emit_ring = [&](const CVector* r) {
        if constexpr (pass == Pass::Fill) {
            Vector* out = Tolvo.points + tree_points + n_points;
            for (int i = 0; i < n; ++i) out[i] = to_host_vector(CVector(-r[i].x, top - r[i].y, r[i].z));
        }
        n_points += n;
    };

    // The quads of a segment join its bottom ring to the next ring emitted. Testing taper[s - 1]
    // repeats the test the segment before made for its quads, so those get their upper ring even
    // where this segment is too thin for quads of its own. A root's last segment has no follower
    // and emits Point itself.
    if (emits && taper[s - 1] * radius >= ROOT_MIN_RADIUS) emit_ring(ring);

    if (emits && taper[s] * radius >= ROOT_MIN_RADIUS) {
        // As for branches: no quads whose bottom ring would lie before the first wood point.
        if (tree_points + n_points >= n) {
            if constexpr (pass == Pass::Fill)
                write_quads(Tolvo.polygons, GetUVWData(Tolvo.uvw_tag), Tolvo.selection, tree_points + n_points,
                            tree_polygons + n_polygons, n, s, S);
            n_polygons += n;
        }
        if (ends_root) emit_ring(Point);
    }

    if constexpr (pass == Pass::Fill) {
        vec = CVector(0.0f, length / static_cast<float>(S), 0.0f);
        vec.mult_matrix(matrix);
        vec = vec + pos;
    }

    CMatrix newMatrix;
    if (ROOT_CONTINUOUS || !ends_level) {
        newMatrix.set_identity();
        newMatrix.mult_ruv(matrix);
        // The stem and the level after it keep ROOT_LENGTH.
        const float next_length = ends_level && s > S + 1 ? length * ROOT_LENGTH_FACTOR : length;
        // The continuation must run before the branches: its ring has to follow this segment's
        // directly, and in Fill each branch overwrites Point.
        make<pass>(newMatrix, vec, next_length, radius, n, 0, Point, depth, s + 1);
    }

    if (!ends_level) return;
    // With ROOT_SEGMENTS 4 and ROOT_BARE_LEVELS 2, the level ends at 3 and 7 stay bare and 11 is
    // the first to branch.
    if (ROOT_CONTINUOUS && depth == 0 && s < static_cast<long long>(ROOT_BARE_LEVELS) * S) return;

    const bool first_roots = s + 1 == S;
    const bool full_size = s < S + 1;
    for (int j = 1; j <= ROOT_BRANCHES; ++j) {
        if (pass == Pass::Count && !CountBudget.visit()) return;
        const long long key = static_cast<long long>(s) + j;
        if (!survives(Z(key), Loose.ROOT_RND_DROP)) continue;
        const int child_n = child_sides(taper[s], radius, Tolvo.TREE_SIDES, ROOT_RADIUS);
        const float radius_scale = full_size ? 1.0f : ROOT_RADIUS_FACTOR;
        const float length_scale = full_size ? 1.0f : ROOT_LENGTH_FACTOR;
        float child_length = 0.0f;
        if constexpr (pass == Pass::Fill) {
            const double random_turn = kPi * Z(j);
            const double turn_level = static_cast<double>(ROOT_TWIST) * ((s + 1) / S);
            const float turn = to_float(2.0 * kPi / ROOT_BRANCHES * j + turn_level +
                                        random_turn * Loose.ROOT_RND_TWIST / (static_cast<double>(ROOT_BRANCHES) + 2.0));
            const float tilt = first_roots ? ROOT_SPREAD_ANGLE : to_float(ROOT_BRANCH_ANGLE + random_turn * Loose.ROOT_RND_ANGLE);
            newMatrix.set_identity();
            newMatrix.rotiere(tilt, turn);
            newMatrix.mult_ruv(matrix);
            // Past the first roots a branch is shortened by both factors, a continuation by
            // ROOT_LENGTH_FACTOR alone: 100 with 0.7 and 0.8 gives 56 before the random part.
            child_length = to_float(static_cast<double>(length) * radius_scale * length_scale *
                                    (1.0 + static_cast<double>(Z(key)) * Loose.ROOT_RND_LENGTH));
        }
        make<pass>(newMatrix, vec, child_length, radius * radius_scale, child_n, j, Point, depth + 1, s + 1);
    }
}

template void CTolvoRoots::make<Pass::Count>(CMatrix, CVector, float, float, int, int, CVector*, int, int);
template void CTolvoRoots::make<Pass::Fill>(CMatrix, CVector, float, float, int, int, CVector*, int, int);

#endif
