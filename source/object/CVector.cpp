#include "CVector.h"

#include <cmath>

#include "CMatrix.h"
#include "Trig.h"

void rotate_pair(float& p, float& q, float t)
{
    const float c = cos_f(t);
    const float s = sin_f(t);
    const float p0 = p;
    const float q0 = q;
    p = p0 * c - q0 * s;
    q = p0 * s + q0 * c;
}

void CVector::normalize()
{
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        z = 1.0f;
        return;
    }
    float f = 0.0f;
    const float l = dot(*this);
    if (l > 0.0f) f = static_cast<float>(1.0 / static_cast<double>(std::sqrt(l)));
    *this = *this * f;
}

void CVector::mult_matrix(CMatrix m)
{
    const CVector v = *this;
    x = (v.x * m.v1.x + v.y * m.v2.x) + v.z * m.v3.x;
    y = (v.x * m.v1.y + v.y * m.v2.y) + v.z * m.v3.y;
    z = (v.x * m.v1.z + v.y * m.v2.z) + v.z * m.v3.z;
}

CVector plane_normal(const CVector& a, const CVector& b, const CVector& c)
{
    CVector n = (a - b).cross(a - c);
    n.normalize();
    return n;
}
