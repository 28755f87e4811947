#include "CMatrix.h"

#include "Trig.h"

namespace {

// The rows in the order v1, v2, v3; each row's result depends only on that row.
template <class F>
void for_each_row(CMatrix& m, F f)
{
    f(m.v1);
    f(m.v2);
    f(m.v3);
}

} // namespace

void CMatrix::rotiere_x(float t)
{
    for_each_row(*this, [t](CVector& r) { rotate_pair(r.z, r.y, t); });
}

void CMatrix::rotiere_y(float t)
{
    for_each_row(*this, [t](CVector& r) { rotate_pair(r.z, r.x, t); });
}

void CMatrix::rotiere_z(float t)
{
    for_each_row(*this, [t](CVector& r) { rotate_pair(r.x, r.y, t); });
}

void CMatrix::rotiere(float a, float b)
{
    for_each_row(*this, [a, b](CVector& r) {
        rotate_pair(r.y, r.z, a);
        rotate_pair(r.x, r.z, b);
    });
}

void CMatrix::mult_ruv(CMatrix n)
{
    for_each_row(*this, [&n](CVector& r) { r.mult_matrix(n); });
}
