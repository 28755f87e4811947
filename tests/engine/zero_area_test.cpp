// Triangles without area are found as glTF will hold them, in single precision.
#include <gtest/gtest.h>

#include "tests/engine/EngineTrees.h"
#include "host/engine/ZeroArea.h"

namespace {

using host::engine::Point3;
using namespace host::engine;

struct MaskCase {
    const char* name;
    std::vector<Point3> points;
    TvPolygon polygon;
    uint8_t mask;
    double scale = 1.0; // the file's units per host unit
};

TEST(ZeroArea, TellsWhichTrianglesOfAPolygonHaveAnArea)
{
    const std::vector<MaskCase> cases = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3}, kFirstTriangle | kSecondTriangle},
        {"tip quad: b and c coincide", {{0, 0, 0}, {0, 5, 0}, {0, 5, 0}, {1, 0, 0}}, {0, 1, 2, 3}, kSecondTriangle},
        {"ring of radius zero", {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}}, {0, 1, 2, 3}, 0},
        {"triangle repeating c in d", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 2}, kFirstTriangle},
        {"corners on one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}}, {0, 1, 2, 3}, kSecondTriangle},
        {"apart in double, one point in float", {{1, 1, 1}, {1 + 1e-12, 1, 1}, {0, 2, 0}}, {0, 1, 2, 2}, 0},
        {"a point the mesh lacks", {{0, 0, 0}}, {0, 1, 2, 3}, 0},
        // Judged in the file's units: a triangle of tiny corners has an area in centimetres
        // and none once its corners, in metres, round to one float.
        {"tiny, in centimetres", {{0, 0, 0}, {1e-44, 0, 0}, {0, 1e-44, 0}}, {0, 1, 2, 2}, kFirstTriangle},
        {"tiny, in metres", {{0, 0, 0}, {1e-44, 0, 0}, {0, 1e-44, 0}}, {0, 1, 2, 2}, 0, 0.01},
        {"a square in metres",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 2, 3},
         kFirstTriangle | kSecondTriangle,
         0.01},
    };
    for (const MaskCase& c : cases) EXPECT_EQ(TrianglesWithArea(c.points, c.polygon, c.scale), c.mask) << c.name;
}

TEST(ZeroArea, FindsTheCollapsedTipOfEveryBranch)
{
    const auto tree = tolvo_test::GrowPlain();
    ASSERT_FALSE(tree.wood.polygons.empty());
    const auto masks = TrianglesWithArea(tree.wood.points, tree.wood.polygons);
    // A tip is a cone of quads whose upper corners coincide: one triangle of each goes.
    size_t tip_quads = 0, plain_quads = 0;
    for (size_t i = 0; i < masks.size(); ++i) {
        const TvPolygon& p = tree.wood.polygons[i];
        const bool tip = tree.wood.points[static_cast<size_t>(p.b)] == tree.wood.points[static_cast<size_t>(p.c)];
        if (tip) {
            ++tip_quads;
            EXPECT_EQ(masks[i], kSecondTriangle) << "quad " << i;
        } else {
            ++plain_quads;
            EXPECT_EQ(masks[i], kFirstTriangle | kSecondTriangle) << "quad " << i;
        }
    }
    EXPECT_GT(tip_quads, 0u);
    EXPECT_EQ(CountTriangles(masks), 2 * plain_quads + tip_quads);
}

} // namespace
