#include "Segment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ToFloat.h"
#include "Tolvo.h"
#include "Trig.h"

namespace {

// Angle step of a ring of n vertices, rounded to single precision.
float ring_step(int n) { return to_float(2.0 * kPi / n); }

// cos and sin of ring_step(n) x i for every ring the buffers hold. Every ring of n vertices
// uses the same ones, so they are taken once rather than for each ring of the tree.
struct UnitRings {
    float c[kMaxSides + 1][kMaxSides];
    float s[kMaxSides + 1][kMaxSides];
    UnitRings()
    {
        for (int n = 1; n <= kMaxSides; ++n) {
            const float alpha = ring_step(n);
            for (int i = 0; i < n; ++i) {
                const float a = alpha * static_cast<float>(i);
                c[n][i] = cos_f(a);
                s[n][i] = sin_f(a);
            }
        }
    }
};

const UnitRings& unit_rings()
{
    static const UnitRings rings;
    return rings;
}

} // namespace

void ring_points(CVector* out, int n, float taper, float radius, float jx, float y, float jz, const CMatrix& matrix,
                 const CVector& pos)
{
    if (n < 1 || n > kMaxSides) return; // no ring buffer holds more; the driver refuses such trees
    const float* cs = unit_rings().c[n];
    const float* sn = unit_rings().s[n];
    for (int i = 0; i < n; ++i) {
        CVector p(cs[i] * taper * radius + jx, y, sn[i] * taper * radius + jz);
        p.mult_matrix(matrix);
        out[i] = p + pos;
    }
}

namespace {

// cos_f and sin_f of the angle last asked for, told apart by its bits (so that -0 and NaN
// are kept apart from 0 and from each other).
struct TurnMemo {
    uint32_t bits = 0;
    float c = 1.0f;
    float s = 0.0f;

    void get(float t, float& c_out, float& s_out)
    {
        uint32_t b;
        std::memcpy(&b, &t, sizeof b);
        if (b != bits) {
            bits = b;
            c = cos_f(t);
            s = sin_f(t);
        }
        c_out = c;
        s_out = s;
    }
};

// The memos are per thread. On ELF platforms they live in the static TLS block: a dynamic one,
// made for a library that is loaded and unloaded again (as the host does with the plug-in), is
// left behind as a dangling entry that LeakSanitizer then reads and crashes on at exit.
#if defined(__ELF__)
#define TOLVO_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define TOLVO_STATIC_TLS
#endif

} // namespace

void bend(CMatrix& matrix, float ax, float az)
{
    thread_local TurnMemo memo_x TOLVO_STATIC_TLS, memo_z TOLVO_STATIC_TLS;
    float c, s;
    memo_x.get(ax, c, s);
    for (CVector* r : {&matrix.v1, &matrix.v2, &matrix.v3}) turn_pair(r->z, r->y, c, s);
    memo_z.get(az, c, s);
    for (CVector* r : {&matrix.v1, &matrix.v2, &matrix.v3}) turn_pair(r->x, r->y, c, s);
}

float heading(const CVector& v)
{
    if (std::fabs(v.x) < 1e-7 && std::fabs(v.z) < 1e-7) return 0.0f;
    return atan2_f(v.x, v.z);
}

void droop(CMatrix& matrix, float gravity)
{
    const CVector UVEC(0.0f, 1.0f, 0.0f);
    const CVector tempvec = matrix.v2;
    const float h = 1.0f - std::fabs(tempvec.dot(UVEC));
    const float phi = heading(tempvec);
    matrix.rotiere(0.0f, phi);
    matrix.rotiere_x(to_float(-kPi / 2.0 * h * gravity));
    matrix.rotiere(0.0f, -phi);
}

void write_quads(HostPolygon* polygons, UVWHandle uvw, BaseSelect* selection, int P, int Q, int n, int s, int S)
{
    float vb, vt;
    segment_v(s, S, vb, vt);
    write_band(polygons, uvw, selection, P, Q, n, vb, vt);
}

void write_band(HostPolygon* polygons, UVWHandle uvw, BaseSelect* selection, int P, int Q, int n, float vb, float vt)
{
    const float du = std::clamp(2.0f / static_cast<float>(n), 0.0f, 1.0f);
    for (int l = 0; l < n; ++l) {
        const int a = P - n + l;
        const int d = l < n - 1 ? P - n + l + 1 : P - n;
        polygons[Q + l] = HostPolygon{a, a + n, d + n, d};
        selection->Select(Q + l);
        float uL, uR;
        if (l < n / 2) {
            uL = 1.0f - du * static_cast<float>(l);
            uR = 1.0f - du * static_cast<float>(l + 1);
        } else {
            uL = du * static_cast<float>(l);
            uR = du * static_cast<float>(l + 1);
        }
        const UVWQuad uvwstruct{{uL, vb, 0}, {uL, vt, 0}, {uR, vt, 0}, {uR, vb, 0}};
        SetUVWFace(uvw, Q + l, uvwstruct);
    }
}

int child_sides(float taper, float radius, int sides, float base_radius)
{
    const float product = taper * radius * static_cast<float>(sides);
    const double q = static_cast<double>(product) * 4.0 / static_cast<double>(base_radius);
    // Compared before truncating, so that no out-of-range value is converted to int.
    if (!std::isfinite(q)) return 3;
    int m = q > sides ? sides : static_cast<int>(std::max(q, -1.0));
    if (m < 3) m = 3;
    return m;
}
