// The vector and frame primitives and the random table the generator builds every point from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "source/object/CMatrix.h"
#include "source/object/CVector.h"
#include "source/object/ToFloat.h"
#include "source/object/Trig.h"
#include "source/object/Zufallszahl.h"

namespace {

// An absolute tolerance of about eight float steps at 1.0, so it suits components of unit size.
// Checks on longer vectors have to pass a wider one.
constexpr float kTol = 1e-6f;
// The rounded float lies slightly above a true quarter turn, so its cosine is about -4.4e-8 rather
// than 0. Components that should vanish are therefore compared with a tolerance.
const float kHalfPi = static_cast<float>(kPi / 2);

void ExpectVector(const CVector& v, float x, float y, float z, float tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void ExpectSameMatrix(const CMatrix& a, const CMatrix& b, float tol = kTol)
{
    ExpectVector(a.v1, b.v1.x, b.v1.y, b.v1.z, tol);
    ExpectVector(a.v2, b.v2.x, b.v2.y, b.v2.z, tol);
    ExpectVector(a.v3, b.v3.x, b.v3.y, b.v3.z, tol);
}

// A frame turned about all three axes, so that no row is trivial.
CMatrix Skewed()
{
    CMatrix m;
    m.rotiere_x(0.3f);
    m.rotiere_y(-1.1f);
    m.rotiere_z(2.0f);
    return m;
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal. The copy through memcpy reads the
// representation without breaking the aliasing rules.
uint32_t FloatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(ToFloat, RoundsToTheNearestFloatInsideTheRange)
{
    // Besides ordinary values the list holds both zeros, -2.5e-40, which is subnormal as a float,
    // 1e-50, which rounds to 0, and the largest finite float.
    for (double d : {0.0, -0.0, 1.0, 0.1, -2.5e-40, 1e-50, 3.4028234663852886e38, 0.7330382858376184})
        EXPECT_EQ(FloatBits(to_float(d)), FloatBits(static_cast<float>(d))) << d;
}

TEST(ToFloat, BeyondTheRangeGivesInfinityFromHalfwayToTheNextPowerOfTwo)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The largest float is 0x1.fffffep127 and the next step would be 2^128; this value is their
    // midpoint. Round-to-even sends the tie up to infinity, while the next smaller double still
    // rounds down to the largest float.
    const double halfway = 0x1.ffffffp127;
    EXPECT_EQ(to_float(std::nextafter(halfway, 0.0)), std::numeric_limits<float>::max());
    EXPECT_EQ(to_float(halfway), kInf);
    EXPECT_EQ(to_float(1e39), kInf);
    EXPECT_EQ(to_float(-1e300), -kInf);
    EXPECT_EQ(to_float(std::numeric_limits<double>::infinity()), kInf);
    EXPECT_EQ(to_float(-std::numeric_limits<double>::max()), -kInf);
}

TEST(ToFloat, NaNStaysNaNWithItsSign)
{
    const float plus = to_float(std::numeric_limits<double>::quiet_NaN());
    // Negating a NaN flips only its sign bit, which isnan does not show, so signbit is checked
    // separately.
    const float minus = to_float(-std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(plus));
    EXPECT_TRUE(std::isnan(minus));
    EXPECT_FALSE(std::signbit(plus));
    EXPECT_TRUE(std::signbit(minus));
}

TEST(RotatePair, ZeroAngleLeavesThePairAsItIs)
{
    const float pairs[][2] = {{0.0f, 0.0f}, {1.5f, -2.25f}, {-1e20f, 3e-30f}, {7.0f, 7.0f}};
    for (const auto& pair : pairs) {
        float p = pair[0];
        float q = pair[1];
        // The third pair is the sensitive one: a sine even slightly off zero would let 1e20 swamp
        // 3e-30. That is why the results are compared exactly.
        rotate_pair(p, q, 0.0f);
        EXPECT_EQ(p, pair[0]);
        EXPECT_EQ(q, pair[1]);
    }
}

TEST(RotatePair, TurnsFromTheFirstAxisTowardTheSecond)
{
    float p = 1.0f;
    float q = 0.0f;
    rotate_pair(p, q, kHalfPi);
    EXPECT_NEAR(p, 0.0f, kTol);
    EXPECT_NEAR(q, 1.0f, kTol);
}

TEST(Frame, QuarterTurnAboutZMovesXOntoY)
{
    CMatrix m;
    m.rotiere_z(kHalfPi);
    ExpectVector(m.v1, 0, 1, 0);
    ExpectVector(m.v2, -1, 0, 0);
    // A turn about z mixes x and y only. Both are 0 in this row, so the result is exact and needs
    // no tolerance.
    EXPECT_EQ(m.v3.x, 0.0f);
    EXPECT_EQ(m.v3.y, 0.0f);
    EXPECT_EQ(m.v3.z, 1.0f);
}

TEST(Frame, QuarterTurnAboutXMovesYOntoMinusZ)
{
    CMatrix m;
    m.rotiere_x(kHalfPi);
    EXPECT_EQ(m.v1.x, 1.0f);
    EXPECT_EQ(m.v1.y, 0.0f);
    EXPECT_EQ(m.v1.z, 0.0f);
    // A positive angle about x runs from z toward y, so y goes to -z and z to y. This is the
    // opposite sense to rotiere_z, which runs from x toward y.
    ExpectVector(m.v2, 0, 0, -1);
    ExpectVector(m.v3, 0, 1, 0);
}

TEST(Frame, TwoAngleTurnWithOneAngleZeroIsAnAxisTurnTheOtherWay)
{
    for (float t : {0.0f, 0.4f, -1.3f, 2.9f, 6.0f}) {
        SCOPED_TRACE(t);
        CMatrix by_x = Skewed();
        CMatrix by_pair = Skewed();
        by_x.rotiere_x(t);
        // The sign flips because the two calls turn opposite ways: rotiere(a, 0) takes (0, 1, 0)
        // to (0, cos a, sin a), while rotiere_x(a) takes it to (0, cos a, -sin a).
        by_pair.rotiere(-t, 0.0f);
        ExpectSameMatrix(by_x, by_pair);

        CMatrix by_y = Skewed();
        CMatrix by_second = Skewed();
        by_y.rotiere_y(t);
        by_second.rotiere(0.0f, -t);
        ExpectSameMatrix(by_y, by_second);
    }
}

TEST(Frame, TwoAngleTurnUsesTheFirstStepsZInTheSecond)
{
    // (0, 1, 0): the first step gives (0, cos a, sin a), the second turns (x, z1).
    CMatrix m;
    m.rotiere(0.5f, 0.7f);
    const float z1 = std::sin(0.5f);
    // In numbers z1 is about 0.479, which gives (-0.309, 0.878, 0.367). Had the second step used
    // the row's old z of 0, x and z would both stay 0.
    ExpectVector(m.v2, -z1 * std::sin(0.7f), std::cos(0.5f), z1 * std::cos(0.7f));
}

TEST(Frame, SquaringWithItselfGivesTheFullProduct)
{
    const CMatrix m = Skewed();
    const CVector rows[3] = {m.v1, m.v2, m.v3};
    CMatrix expected;
    CVector* out[3] = {&expected.v1, &expected.v2, &expected.v3};
    for (int r = 0; r < 3; ++r) {
        const CVector& a = rows[r];
        *out[r] = CVector(a.x * m.v1.x + a.y * m.v2.x + a.z * m.v3.x, a.x * m.v1.y + a.y * m.v2.y + a.z * m.v3.y,
                          a.x * m.v1.z + a.y * m.v2.z + a.z * m.v3.z);
    }
    CMatrix squared = m;
    // The argument is the very matrix being written, so mult_ruv must not read a row it has
    // already replaced. The expected product is built from the untouched m.
    squared.mult_ruv(squared);
    ExpectSameMatrix(squared, expected);
}

TEST(Frame, PointTimesFrameIsTheSumOfItsScaledRows)
{
    const CMatrix m = Skewed();
    CVector p(2.0f, -3.0f, 0.5f);
    p.mult_matrix(m);
    // The point has length about 3.64 and a rotation keeps it, so components can exceed 1 and the
    // check below allows 1e-5.
    const CVector expected = m.v1 * 2.0f + m.v2 * -3.0f + m.v3 * 0.5f;
    ExpectVector(p, expected.x, expected.y, expected.z, 1e-5f);
}

struct NormalizeCase {
    CVector in;
    CVector out;
};

TEST(Normalize, HandlesZeroTinyAndOrdinaryVectors)
{
    // A zero vector has no direction, and the expected answer is +z; negative zeros count as zero
    // too. For an ordinary vector, (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    const NormalizeCase cases[] = {
        {CVector(0, 0, 0), CVector(0, 0, 1)},
        {CVector(-0.0f, 0, -0.0f), CVector(0, 0, 1)},
        // The squared length underflows to 0, so the vector is multiplied by 0.
        {CVector(1e-30f, 0, 0), CVector(0, 0, 0)},
        {CVector(3, 0, 4), CVector(0.6f, 0, 0.8f)},
        {CVector(0, -2, 0), CVector(0, -1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        CVector v = c.in;
        v.normalize();
        ExpectVector(v, c.out.x, c.out.y, c.out.z);
    }
}

TEST(RandomTable, ReadsModuloOneHundred)
{
    // The index here is 0, so this and the next line must read the same entry, while 157 wraps to
    // 57. Entries 0 and 57 hold the same number, hence one expected value throughout.
    EXPECT_FLOAT_EQ(Z(100 % 100), -0.821f);
    EXPECT_FLOAT_EQ(Z(100), -0.821f);
    EXPECT_FLOAT_EQ(Zufallszahl[57], -0.821f);
    EXPECT_FLOAT_EQ(Z(157), -0.821f);
}

TEST(RandomTable, StaysWithinItsKnownExtremes)
{
    // Both bounds start at the far end of the range, so that table entries pull them inward.
    // Naming the positions 89 and 91 below also catches a table whose entries have moved.
    float lo = 1.0f;
    float hi = -1.0f;
    for (float z : Zufallszahl) {
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    EXPECT_FLOAT_EQ(lo, -0.972f);
    EXPECT_FLOAT_EQ(Zufallszahl[89], -0.972f);
    EXPECT_FLOAT_EQ(hi, 0.995f);
    EXPECT_FLOAT_EQ(Zufallszahl[91], 0.995f);
}

TEST(HostVector, WidensEveryComponentExactly)
{
    // The inputs are a fraction that binary cannot hold, the most negative finite float and the
    // smallest subnormal. The expected values are widened from the floats, so 0.1f must arrive
    // with its rounding error, not as a fresh 0.1.
    const CVector v(0.1f, -3.4028235e38f, 1e-45f);
    const Vector h = to_host_vector(v);
    EXPECT_EQ(h.x, static_cast<Real>(0.1f));
    EXPECT_EQ(h.y, static_cast<Real>(-3.4028235e38f));
    EXPECT_EQ(h.z, static_cast<Real>(1e-45f));
}

} // namespace
