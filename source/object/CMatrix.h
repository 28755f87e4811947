// Orientation frame of three rows: v1, v2 (the growth direction) and v3.
#ifndef TOLVO_CMATRIX_H
#define TOLVO_CMATRIX_H

#include "CVector.h"

class CMatrix {
public:
    CVector v1{1.0f, 0.0f, 0.0f};
    CVector v2{0.0f, 1.0f, 0.0f};
    CVector v3{0.0f, 0.0f, 1.0f};

    CMatrix() = default;

    void set_identity() { *this = CMatrix(); }

    // Turns the frame about the parent space's X, Y or Z axis (m <- m x R).
    void rotiere_x(float t);
    void rotiere_y(float t);
    void rotiere_z(float t);
    // Per row: (y, z) turned by a, then (x, z) turned by b.
    void rotiere(float a, float b);
    // m <- m x n.
    void mult_ruv(CMatrix n);
};

inline void CVector::mult_matrix(CMatrix m)
{
    const CVector v = *this;
    x = (v.x * m.v1.x + v.y * m.v2.x) + v.z * m.v3.x;
    y = (v.x * m.v1.y + v.y * m.v2.y) + v.z * m.v3.y;
    z = (v.x * m.v1.z + v.y * m.v2.z) + v.z * m.v3.z;
}

#endif
