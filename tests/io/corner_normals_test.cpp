// Shading normals per corner: flat, smooth within the phong angle, split beyond it.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "host/io/CornerNormals.h"

namespace {

using host::io::CornerNormals;
using host::io::PolygonNormal;
using host::io::Shading;
using host::io::Vec3;

constexpr double kPi = 3.14159265358979323846;

// Two unit quads sharing the edge from (0,0,0) to (0,1,0): one in the x/y plane facing +Z,
// the other turned about that edge by `fold` radians. Counter-clockwise seen from the front.
struct Hinge {
    std::vector<Vec3> points;
    std::vector<TvPolygon> polygons{{0, 3, 2, 1}, {0, 1, 5, 4}};

    explicit Hinge(double fold)
    {
        const double x = -std::cos(fold), z = std::sin(fold);
        points = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {x, 0, z}, {x, 1, z}};
    }
};

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(CornerNormals, CounterClockwisePolygonFacesTowardTheViewer)
{
    const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vec3 n = PolygonNormal(points, TvPolygon{0, 1, 2, 3});
    EXPECT_DOUBLE_EQ(n[2], 1.0);
    const Vec3 t = PolygonNormal(points, TvPolygon{0, 1, 2, 2});
    EXPECT_DOUBLE_EQ(t[2], 1.0);
}

struct FoldCase {
    const char* name;
    double fold_degrees;
    Shading shading;
    bool shared; // whether the corners on the common edge get one normal

    friend std::ostream& operator<<(std::ostream& out, const FoldCase& c) { return out << c.name; }
};

class HingeShading : public ::testing::TestWithParam<FoldCase> {};

TEST_P(HingeShading, CommonEdgeIsSmoothOnlyWithinTheAngle)
{
    const FoldCase& c = GetParam();
    const Hinge hinge(c.fold_degrees * kPi / 180.0);
    const auto normals = CornerNormals(hinge.points, hinge.polygons, c.shading);
    const Vec3 own0 = PolygonNormal(hinge.points, hinge.polygons[0]);
    const Vec3 own1 = PolygonNormal(hinge.points, hinge.polygons[1]);
    // Point 0 is corner 0 of both quads.
    const Vec3& a = normals[0][0];
    const Vec3& b = normals[1][0];
    EXPECT_NEAR(Dot(a, a), 1.0, 1e-12);
    if (c.shared) {
        EXPECT_NEAR(Dot(a, b), 1.0, 1e-12);
        EXPECT_LT(Dot(a, own0), 1.0 - 1e-9) << "the normal should lean toward the other face";
    } else {
        EXPECT_NEAR(Dot(a, own0), 1.0, 1e-12);
        EXPECT_NEAR(Dot(b, own1), 1.0, 1e-12);
    }
    // Corners away from the common edge keep their face's normal whatever the shading.
    EXPECT_NEAR(Dot(normals[0][2], own0), 1.0, 1e-12);
}

const Shading kPhong80{true, true, 80 * kPi / 180};
const Shading kSmoothAll{true, false, 0};
const Shading kFlat{false, false, 0};

INSTANTIATE_TEST_SUITE_P(Folds, HingeShading,
                         ::testing::Values(FoldCase{"gentle_fold_within_80", 30, kPhong80, true},
                                           FoldCase{"right_angle_beyond_80", 90, kPhong80, false},
                                           FoldCase{"right_angle_without_limit", 90, kSmoothAll, true},
                                           FoldCase{"gentle_fold_flat", 30, kFlat, false}),
                         [](const auto& test) { return test.param.name; });

TEST(CornerNormals, PolygonWithoutAreaTakesItsNeighboursNormal)
{
    // A quad facing +Z and a sliver whose corners all lie on one line.
    const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}};
    const std::vector<TvPolygon> polygons{{0, 1, 2, 3}, {1, 4, 5, 5}};
    const auto smooth = CornerNormals(points, polygons, kPhong80);
    EXPECT_NEAR(smooth[1][0][2], 1.0, 1e-12) << "the sliver's corner on the quad";
    EXPECT_NEAR(smooth[1][1][1], 1.0, 1e-12) << "a corner with no direction at all points up";
    const auto flat = CornerNormals(points, polygons, kFlat);
    EXPECT_NEAR(flat[1][0][1], 1.0, 1e-12);
}

// However many polygons share a point, each corner averages what the shading lets in: many
// copies of one quad on the same four points, half of them turned to face the other way.
TEST(CornerNormals, ManyPolygonsOnTheSamePointsAverageTheirOwnSide)
{
    const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<TvPolygon> polygons;
    for (int i = 0; i < 8000; ++i) polygons.push_back(i % 2 == 0 ? TvPolygon{0, 1, 2, 3} : TvPolygon{0, 3, 2, 1});
    for (const Shading& shading : {kPhong80, kSmoothAll}) {
        const auto normals = CornerNormals(points, polygons, shading);
        for (size_t i = 0; i < polygons.size(); ++i)
            // Without a limit the opposite faces cancel out, and a corner keeps its own normal.
            for (const Vec3& n : normals[i]) ASSERT_EQ(n, (Vec3{0, 0, i % 2 == 0 ? 1.0 : -1.0})) << i;
    }
}

// A fan of triangles around one point, each tilted its own way: every corner at the hub has
// its own set of neighbours within the angle. The result agrees with the plain definition.
TEST(CornerNormals, FanOfDistinctNormalsAgreesWithThePlainAverage)
{
    constexpr int kBlades = 3000;
    std::vector<Vec3> points{{0, 0, 0}};
    for (int i = 0; i < kBlades; ++i) {
        const double t = 2 * kPi * i / kBlades;
        points.push_back({std::cos(t), std::sin(t), 1.5 * std::sin(7 * t) + 0.5 * std::cos(31 * t)});
    }
    std::vector<TvPolygon> polygons;
    for (int i = 0; i < kBlades; ++i) {
        const int32_t b = 1 + i, c = 1 + (i + 1) % kBlades;
        polygons.push_back({0, b, c, c});
    }
    polygons.push_back({0, 0, 0, 0}); // without area: takes the average of every blade
    const auto normals = CornerNormals(points, polygons, kPhong80);

    std::vector<Vec3> face;
    for (const TvPolygon& p : polygons) face.push_back(PolygonNormal(points, p));
    const double min_cos = std::cos(kPhong80.angle);
    for (size_t i = 0; i < polygons.size(); ++i) {
        Vec3 sum{0, 0, 0};
        for (const Vec3& other : face) {
            if (other == Vec3{0, 0, 0}) continue;
            if (face[i] != Vec3{0, 0, 0} && Dot(face[i], other) < min_cos) continue;
            for (int a = 0; a < 3; ++a) sum[static_cast<size_t>(a)] += other[static_cast<size_t>(a)];
        }
        const double length = std::sqrt(Dot(sum, sum));
        for (size_t a = 0; a < 3; ++a) ASSERT_NEAR(normals[i][0][a], sum[a] / length, 1e-9) << "polygon " << i;
    }
}

} // namespace
