#include "CMatrix.h"

#include "Trig.h"

namespace {

// The rows in the order v1, v2, v3; each row's result depends only on that row. Every row
// is turned by the same angles, so their cosines and sines are taken once.
template <class F>
void for_each_row(CMatrix& m, F f)
{
    f(m.v1);
    f(m.v2);
    f(m.v3);
}

// cos_f and sin_f of t. A turn by zero (the first step of every droop, the bend of a straight
// tree) needs no library call: cos(+-0) is 1 and sin(+-0) is +-0 exactly.
void cos_sin(float t, float& c, float& s)
{
    if (t == 0.0f) {
        c = 1.0f;
        s = t;
    } else {
        c = cos_f(t);
        s = sin_f(t);
    }
}

} // namespace

void CMatrix::rotiere_x(float t)
{
    float c, s;
    cos_sin(t, c, s);
    for_each_row(*this, [c, s](CVector& r) { turn_pair(r.z, r.y, c, s); });
}

void CMatrix::rotiere_y(float t)
{
    float c, s;
    cos_sin(t, c, s);
    for_each_row(*this, [c, s](CVector& r) { turn_pair(r.z, r.x, c, s); });
}

void CMatrix::rotiere_z(float t)
{
    float c, s;
    cos_sin(t, c, s);
    for_each_row(*this, [c, s](CVector& r) { turn_pair(r.x, r.y, c, s); });
}

void CMatrix::rotiere(float a, float b)
{
    float ca, sa, cb, sb;
    cos_sin(a, ca, sa);
    cos_sin(b, cb, sb);
    for_each_row(*this, [=](CVector& r) {
        turn_pair(r.y, r.z, ca, sa);
        turn_pair(r.x, r.z, cb, sb);
    });
}

void CMatrix::mult_ruv(CMatrix n)
{
    for_each_row(*this, [&n](CVector& r) { r.mult_matrix(n); });
}
