// The branch recursion: one call grows one segment of one branch.
#include <cmath>

#include "Segment.h"
#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

template <Pass pass>
void CTolvo::make(CMatrix matrix, CVector pos, float length, float radius, int sides, int branch, CVector* ring, int depth,
                  int segment)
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
    }

    if (s == 0 || taper[s - 1] * radius >= TREE_MIN_RADIUS) {
        if constexpr (pass == Pass::Fill)
            for (int i = 0; i < n; ++i) points[n_points + i] = to_host_vector(ring[i]);
        n_points += n;
    }

    if (taper[s] * radius >= TREE_MIN_RADIUS) {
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

    if constexpr (pass == Pass::Fill) {
        vec = CVector(0.0f, length / static_cast<float>(S), 0.0f);
        vec.mult_matrix(matrix);
        vec = vec + pos;
    }

    make_leaves<pass>(s, radius, matrix, vec, jx, jz);

    CMatrix newMatrix;
    if (TREE_CONTINUOUS || !ends_level) {
        newMatrix.set_identity();
        newMatrix.mult_ruv(matrix);
        const float next_length = ends_level ? length * TREE_LENGTH_FACTOR : length;
        make<pass>(newMatrix, vec, next_length, radius, n, 0, Point, depth, s + 1);
    }

    if (!ends_level) return;
    if (TREE_CONTINUOUS && depth == 0 && s < static_cast<long long>(TREE_BARE_LEVELS) * S) return;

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
        make<pass>(newMatrix, vec, child_length, radius * TREE_RADIUS_FACTOR, child_n, j, Point, depth + 1, s + 1);
    }
}

template void CTolvo::make<Pass::Count>(CMatrix, CVector, float, float, int, int, CVector*, int, int);
template void CTolvo::make<Pass::Fill>(CMatrix, CVector, float, float, int, int, CVector*, int, int);
