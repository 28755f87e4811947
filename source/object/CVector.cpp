/*
 * Turns component pairs and scales vectors to unit length, which plane_normal relies on for its
 * result.
 */
#include "CVector.h"

#include <cmath>

#include "CMatrix.h"
#include "Trig.h"

void rotate_pair(float& p, float& q, float t) { turn_pair(p, q, cos_f(t), sin_f(t)); }

void CVector::normalize()
{
    // Points whose cross product is exactly zero thus get the normal (0, 0, 1).
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        z = 1.0f;
        return;
    }
    float f = 0.0f;
    const float l = dot(*this);
    // Squares that underflow to 0 leave f at 0, avoiding a division by zero.
    if (l > 0.0f) f = static_cast<float>(1.0 / static_cast<double>(std::sqrt(l)));
    *this = *this * f;
}

CVector plane_normal(const CVector& a, const CVector& b, const CVector& c)
{
    CVector n = (a - b).cross(a - c);
    n.normalize();
    return n;
}
