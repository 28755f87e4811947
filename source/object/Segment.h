// The pieces from which both recursions (branches and roots) build one segment.
#ifndef TOLVO_SEGMENT_H
#define TOLVO_SEGMENT_H

#include <algorithm>
#include <new>

#include "CMatrix.h"
#include "CVector.h"
#include "tolvo_sdk.h"

// Room for the upper ring of one segment. Every entry is written before it is read (the count
// pass reads none), so the room is left as it is rather than zeroed in every call: the
// recursions make one for each segment they visit.
template <int Size>
class RingRoom {
public:
    CVector* ring() { return std::launder(reinterpret_cast<CVector*>(bytes_)); }

private:
    alignas(CVector) unsigned char bytes_[sizeof(CVector) * Size];
};

// out[i] = (cos(alpha i) * taper * radius + jx, y, sin(alpha i) * taper * radius + jz) x matrix + pos,
// with alpha = 2 pi / n rounded to single precision, for a ring of 1 to kMaxSides vertices.
void ring_points(CVector* out, int n, float taper, float radius, float jx, float y, float jz, const CMatrix& matrix,
                 const CVector& pos);

// The point a share t of the way from p to q.
inline CVector between(const CVector& p, const CVector& q, float t) { return p + (q - p) * t; }

// matrix.rotiere_x(ax), then matrix.rotiere_z(az). Every segment of a tree (or of the roots)
// turns by the same two angles, so their cosines and sines are kept from the call before.
void bend(CMatrix& matrix, float ax, float az);

// Tips the growth direction toward -Y inside its own vertical plane, by pi/2 * h * gravity,
// where h is 0 for a vertical and 1 for a horizontal direction.
void droop(CMatrix& matrix, float gravity);

// Heading of a direction about the vertical: atan2(x, z), or 0 for a (near) vertical one.
float heading(const CVector& v);

// The n quads between the ring ending at point P and the ring emitted next, as polygons
// Q ... Q + n - 1, each selected and given its texture coordinates for segment s of S per level.
void write_quads(HostPolygon* polygons, UVWHandle uvw, BaseSelect* selection, int P, int Q, int n, int s, int S);

// The texture's v at the bottom (vb) and the top (vt) of segment s of S per level: 1 at the
// bottom of every level, 0 at its top.
inline void segment_v(int s, int S, float& vb, float& vt)
{
    const float f = 1.0f / static_cast<float>(S);
    const int level_step = s % S;
    vb = std::clamp(1.0f - f * static_cast<float>(level_step), 0.0f, 1.0f);
    vt = std::clamp(1.0f - f * static_cast<float>(level_step + 1), 0.0f, 1.0f);
}

// The quads of write_quads for a band of a segment whose v runs from vb at its lower ring to vt
// at its upper one; write_quads writes a whole segment as one band.
void write_band(HostPolygon* polygons, UVWHandle uvw, BaseSelect* selection, int P, int Q, int n, float vb, float vt);

// Sides of a child ring: (taper * radius * sides) * 4 / base_radius, truncated, at most `sides`
// and at least 3; 3 also when the quotient is not a finite number.
int child_sides(float taper, float radius, int sides, float base_radius);

// An item is dropped when its table value - 2 x its drop parameter is not above this: a
// little below -1, the table's lowest, so that a drop of 0 keeps every item.
constexpr double kDropLimit = -1.01;

// Whether a table value survives a drop parameter.
inline bool survives(float table_value, float drop)
{
    return static_cast<double>(table_value) - 2.0 * static_cast<double>(drop) > kDropLimit;
}

#endif
