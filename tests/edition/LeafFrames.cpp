/*
 * Grows and reads back marker leaves: FrameLeaf supplies the shape, LeafFrames recovers an origin
 * and three axes from each copy, and the angle functions turn those axes into numbers a test can
 * compare.
 */
#include "tests/edition/LeafFrames.h"

#include <cmath>

#include "tests/support/InProcess.h"

namespace tolvo_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

TvVector Minus(const TvVector& a, const TvVector& b) { return TvVector{a.x - b.x, a.y - b.y, a.z - b.z}; }

} // namespace

std::unique_ptr<host::PolygonObject> FrameLeaf()
{
    return MakeShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}},
                     {TvUVWQuad{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}});
}

std::vector<LeafFrame> LeafFrames(const host::PolygonObject& leaves)
{
    std::vector<LeafFrame> frames;
    const auto& p = leaves.points();
    // Four points make a leaf; an incomplete last group is skipped, and an empty mesh gives no
    // frames.
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        frames.push_back(LeafFrame{p[i], Minus(p[i + 1], p[i]), Minus(p[i + 2], p[i]), Minus(p[i + 3], p[i])});
    return frames;
}

double Heading(const TvVector& v)
{
    const double h = std::atan2(-static_cast<double>(v.x), static_cast<double>(v.z));
    return h < 0 ? h + 2 * kPi : h;
}

double FromVertical(const TvVector& v)
{
    const double x = v.x, y = v.y, z = v.z;
    return std::atan2(std::sqrt(x * x + z * z), y);
}

double AngleBetween(double a, double b)
{
    double d = std::fmod(a - b, 2 * kPi);
    // fmod keeps the sign of a - b, so 0.1 against 6.2 gives -6.1 and becomes about 0.183; exactly
    // -pi becomes pi.
    if (d <= -kPi) d += 2 * kPi;
    if (d > kPi) d -= 2 * kPi;
    return d;
}

} // namespace tolvo_test
