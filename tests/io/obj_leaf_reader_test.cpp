// Leaf shapes from OBJ files: order kept, converted into the host's coordinates the way the
// exporter converts out of them, and malformed statements refused with their line.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "InProcess.h"
#include "ObjLeafReader.h"
#include "ObjWriter.h"
#include "TempFolder.h"
#include "TreeFiles.h"

namespace {

using host::io::ReadObjLeaf;
using tolvo_test::TempFolder;

void ExpectNear(const TvVector& a, const TvVector& b, const std::string& what)
{
    for (const auto& [x, y] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}})
        EXPECT_NEAR(x, y, 1e-12 * std::max(1.0, std::fabs(static_cast<double>(y)))) << what;
}

bool SamePolygon(const TvPolygon& a, const TvPolygon& b) { return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d; }

TEST(ObjLeafReader, ReadsVerticesAndFacesInTheirOrderIntoHostCoordinates)
{
    const auto read = ReadObjLeaf(tolvo_test::IoFixture("leaf.obj"));
    ASSERT_TRUE(read.shape) << read.error;
    const host::io::LeafShape& leaf = *read.shape;
    ASSERT_EQ(leaf.points.size(), 5u);
    ExpectNear(leaf.points[1], {4, 6, -0.5}, "vertex 2 with z negated");
    ExpectNear(leaf.points[4], {0, 18, -0.75}, "vertex 5");
    ASSERT_EQ(leaf.polygons.size(), 2u);
    // f 1 2 3 4 runs counter-clockwise in the file; the host holds (a, d, c, b). The triangle
    // f 2 5 3 becomes (2, 3, 5) with its c repeated, counted from 0.
    EXPECT_TRUE(SamePolygon(leaf.polygons[0], {0, 3, 2, 1}));
    EXPECT_TRUE(SamePolygon(leaf.polygons[1], {1, 2, 4, 4}));
    ASSERT_EQ(leaf.uvw.size(), 2u);
    // Corner a of the quad is vertex 1 with vt (0.5, 0): v turned to grow downward.
    ExpectNear(leaf.uvw[0].a, {0.5, 1, 0}, "uv of the quad's corner a");
    ExpectNear(leaf.uvw[0].b, {0, 0.625, 0}, "uv of the quad's corner b (vertex 4)");
    ExpectNear(leaf.uvw[1].c, {0.5, 0, 0}, "uv of the triangle's corner c (vertex 5)");
    ExpectNear(leaf.uvw[1].d, leaf.uvw[1].c, "the triangle's d repeats c");
}

TEST(ObjLeafReader, FileWithoutTextureCoordinatesGivesNoUvwTag)
{
    TempFolder dir;
    const auto read = ReadObjLeaf(dir.Write("leaf.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    ASSERT_TRUE(read.shape) << read.error;
    EXPECT_TRUE(read.shape->uvw.empty());
    const auto object = host::io::MakeLeafObject(*read.shape);
    EXPECT_EQ(object->FindTag(TV_TYPE_UVW_TAG), nullptr);
}

TEST(ObjLeafReader, OurOwnExportOfALeafReadsBackAsTheHostShape)
{
    const std::vector<TvVector> points{{10, 0, 0.125}, {-10, 0, 0}, {-10, 20, -3.3}, {10, 20, 1e-3}, {0.1, 25.7, 0.3}};
    const std::vector<TvPolygon> polygons{{0, 1, 2, 3}, {3, 2, 4, 4}};
    const std::vector<TvUVWQuad> uvw{{{1, 1, 0}, {0, 1, 0}, {0, 0.2, 0}, {1, 0.2, 0}},
                                     {{1, 0.2, 0}, {0, 0.2, 0}, {0.5, 0, 0}, {0.5, 0, 0}}};
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(tolvo_test::MakeShape(points, polygons, uvw));
    TempFolder dir;
    host::io::OutputFiles files;
    ASSERT_TRUE(host::io::WriteObj(*root, {dir.File("leaf.obj")}, files).ok);
    std::string error;
    ASSERT_TRUE(files.Commit(&error)) << error;

    const auto read = ReadObjLeaf(dir.File("leaf.obj"));
    ASSERT_TRUE(read.shape) << read.error;
    ASSERT_EQ(read.shape->points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) ExpectNear(read.shape->points[i], points[i], "point " + std::to_string(i));
    ASSERT_EQ(read.shape->polygons.size(), polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) EXPECT_TRUE(SamePolygon(read.shape->polygons[i], polygons[i])) << i;
    ASSERT_EQ(read.shape->uvw.size(), uvw.size());
    for (size_t i = 0; i < uvw.size(); ++i) {
        ExpectNear(read.shape->uvw[i].a, uvw[i].a, "uv a");
        ExpectNear(read.shape->uvw[i].b, uvw[i].b, "uv b");
        ExpectNear(read.shape->uvw[i].c, uvw[i].c, "uv c");
        ExpectNear(read.shape->uvw[i].d, uvw[i].d, "uv d");
    }
}

struct Malformed {
    const char* name;
    const char* text;
    const char* error; // after "<file>:"

    friend std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }
};

class MalformedObj : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedObj, IsRefusedWithItsLine)
{
    TempFolder dir;
    const std::string path = dir.Write("leaf.obj", GetParam().text);
    const auto read = ReadObjLeaf(path);
    EXPECT_FALSE(read.shape);
    EXPECT_EQ(read.error, path + ":" + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, MalformedObj,
    ::testing::Values(
        Malformed{"word_for_a_number", "v 0 0 0\nv 1 abc 0\n", "2: 'abc' is not a finite number"},
        Malformed{"vertex_short_of_z", "# leaf\nv 1 2\n", "2: a vertex takes three coordinates: v x y z"},
        Malformed{"infinite_coordinate", "v 0 0 1e999\n", "1: '1e999' is not a finite number"},
        Malformed{"face_of_two", "v 0 0 0\nv 1 0 0\r\nf 1 2\n", "3: a face needs at least 3 vertices"},
        Malformed{"face_of_five", "v 0 0 0\nf 1 1 1 1 1\n", "2: a face of 5 vertices; a leaf shape takes faces of 3 or 4"},
        Malformed{"face_past_the_vertices", "v 0 0 0\nv 1 0 0\nv 1 1 0\n\nf 1 2 9\n",
                  "5: the face names vertex 9, but the file has 3"},
        Malformed{"face_index_zero", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n",
                  "4: '0' is no face vertex (v, v/vt, v//vn or v/vt/vn, numbered from 1)"},
        Malformed{"texture_coordinate_missing", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
                  "5: the face names texture coordinate 2, but the file has 1"},
        Malformed{"relative_index_before_the_first", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\n",
                  "3: the face names an element before the first one"},
        Malformed{"no_faces", "v 0 0 0\n", " the file has no faces; a leaf shape needs at least one"}),
    [](const auto& info) { return info.param.name; });

TEST(ObjLeafReader, MissingFileIsNamed)
{
    const auto read = ReadObjLeaf("/nonexistent/leaf.obj");
    EXPECT_FALSE(read.shape);
    EXPECT_EQ(read.error, "/nonexistent/leaf.obj: no such file");
}

} // namespace
