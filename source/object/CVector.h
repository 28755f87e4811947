// Single-precision vector of the tree generator, and its widening into the host's vector.
#ifndef TOLVO_CVECTOR_H
#define TOLVO_CVECTOR_H

#include "ToFloat.h"
#include "tv_types.h"

class CMatrix;

class CVector {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector() = default;
    CVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    CVector operator+(const CVector& b) const { return CVector(x + b.x, y + b.y, z + b.z); }
    CVector operator-(const CVector& b) const { return CVector(x - b.x, y - b.y, z - b.z); }
    CVector operator*(float s) const { return CVector(x * s, y * s, z * s); }
    CVector operator/(float s) const { return CVector(x / s, y / s, z / s); }

    float dot(const CVector& b) const { return (x * b.x + y * b.y) + z * b.z; }
    CVector cross(const CVector& b) const { return CVector(y * b.z - z * b.y, -(x * b.z - z * b.x), x * b.y - y * b.x); }
    void normalize();
    // v <- v x m: the point with local coordinates v in frame m, in m's parent space. Defined
    // in CMatrix.h, inline: the recursions call it for every point they make.
    inline void mult_matrix(CMatrix m);
};

// Turns the pair (p, q) by t, from the p axis toward the q axis.
void rotate_pair(float& p, float& q, float t);

// The same turn given its cosine c and sine s, for callers that turn several pairs by one
// angle: the values are exactly those rotate_pair computes.
inline void turn_pair(float& p, float& q, float c, float s)
{
    const float p0 = p;
    const float q0 = q;
    p = p0 * c - q0 * s;
    q = p0 * s + q0 * c;
}

CVector plane_normal(const CVector& a, const CVector& b, const CVector& c);

// Widens every component exactly (a plain copy where the host vector is single precision).
inline Vector to_host_vector(const CVector& v)
{
    return Vector{static_cast<Real>(v.x), static_cast<Real>(v.y), static_cast<Real>(v.z)};
}

// Reads a host vector, rounding each component to the nearest float.
inline CVector from_host_vector(const Vector& v) { return CVector(to_float(v.x), to_float(v.y), to_float(v.z)); }

// The frame type completes mult_matrix.
#include "CMatrix.h"

#endif
