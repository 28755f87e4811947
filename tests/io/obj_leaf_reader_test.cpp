// Leaf shapes from OBJ files: order kept, converted into the host's coordinates the way the
// exporter converts out of them, and malformed statements refused with their line.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "tests/support/InProcess.h"
#include "host/io/OutputFiles.h"
#include "host/io/ObjLeafReader.h"
#include "host/io/ObjWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using host::io::ReadObjLeaf;
using tolvo_test::TempFolder;

// The second argument is the expected value, and it alone sets the tolerance: 1e-12 up to a size
// of 1, and in proportion above that, so an expected 25.7 allows 2.57e-11. Swapping the arguments
// would change the tolerance and the sense of the failure message.
void ExpectNear(const TvVector& a, const TvVector& b, const std::string& what)
{
    for (const auto& [x, y] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}})
        EXPECT_NEAR(x, y, 1e-12 * std::max(1.0, std::fabs(static_cast<double>(y)))) << what;
}

// Corners are compared position by position, so the same face listed from another starting corner
// counts as different. The tests rely on this to check which corner becomes a.
bool SamePolygon(const TvPolygon& a, const TvPolygon& b) { return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d; }

TEST(ObjLeafReader, ReadsVerticesAndFacesInTheirOrderIntoHostCoordinates)
{
    const auto read = ReadObjLeaf(tolvo_test::IoFixture("leaf.obj"));
    ASSERT_TRUE(read.ok()) << read.error();
    const host::io::LeafShape& leaf = *read;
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
    // Texture coordinates have to move with the corners when the order is reversed: b takes the
    // file's fourth corner, not its second. The 0.625 expected here is 1 - v for a v of 0.375 in
    // the file.
    ExpectNear(leaf.uvw[0].b, {0, 0.625, 0}, "uv of the quad's corner b (vertex 4)");
    ExpectNear(leaf.uvw[1].c, {0.5, 0, 0}, "uv of the triangle's corner c (vertex 5)");
    ExpectNear(leaf.uvw[1].d, leaf.uvw[1].c, "the triangle's d repeats c");
}

TEST(ObjLeafReader, FileWithoutTextureCoordinatesGivesNoUvwTag)
{
    TempFolder dir;
    const auto read = ReadObjLeaf(dir.Write("leaf.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read->uvw.empty());
    // The check goes on to the object built from the shape, because an empty uvw list has to end
    // in no tag at all, not in a tag without entries.
    const auto object = host::io::MakeLeafObject(*read);
    EXPECT_EQ(object->FindTag(TV_TYPE_UVW_TAG), nullptr);
}

// Writing and reading each negate z, reverse the corners and turn v over, so the shape returns
// unchanged only while both sides agree on all three. A change to the conversion in one of them
// alone fails here.
TEST(ObjLeafReader, OurOwnExportOfALeafReadsBackAsTheHostShape)
{
    const std::vector<TvVector> points{{10, 0, 0.125}, {-10, 0, 0}, {-10, 20, -3.3}, {10, 20, 1e-3}, {0.1, 25.7, 0.3}};
    // The second polygon is a triangle, stored with c repeated in d. It must come back as {3, 2,
    // 4, 4}, so the reader has to restore the repeated corner as well as the order.
    const std::vector<TvPolygon> polygons{{0, 1, 2, 3}, {3, 2, 4, 4}};
    // The v of 0.2 does not survive two turns exactly: in double precision 1 - 0.2 gives 0.8, but
    // 1 - 0.8 gives 0.19999999999999996. This is one reason the comparison below uses a tolerance.
    const std::vector<TvUVWQuad> uvw{{{1, 1, 0}, {0, 1, 0}, {0, 0.2, 0}, {1, 0.2, 0}},
                                     {{1, 0.2, 0}, {0, 0.2, 0}, {0.5, 0, 0}, {0.5, 0, 0}}};
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(tolvo_test::MakeShape(points, polygons, uvw));
    TempFolder dir;
    host::io::OutputFiles files;
    ASSERT_TRUE(host::io::WriteObj(*root, {dir.File("leaf.obj")}, files).ok());
    std::string error;
    // The commit has to succeed before the file is read back, so a failure to put the output in
    // place is reported here with its own message and not as a reader error.
    ASSERT_TRUE(files.Commit(&error)) << error;

    const auto read = ReadObjLeaf(dir.File("leaf.obj"));
    ASSERT_TRUE(read.ok()) << read.error();
    // The sizes are asserted, not just expected, because the loops index the result by the size of
    // the input and would run past the end of a shorter list.
    ASSERT_EQ(read->points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) ExpectNear(read->points[i], points[i], "point " + std::to_string(i));
    ASSERT_EQ(read->polygons.size(), polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) EXPECT_TRUE(SamePolygon(read->polygons[i], polygons[i])) << i;
    ASSERT_EQ(read->uvw.size(), uvw.size());
    for (size_t i = 0; i < uvw.size(); ++i) {
        ExpectNear(read->uvw[i].a, uvw[i].a, "uv a");
        ExpectNear(read->uvw[i].b, uvw[i].b, "uv b");
        ExpectNear(read->uvw[i].c, uvw[i].c, "uv c");
        ExpectNear(read->uvw[i].d, uvw[i].d, "uv d");
    }
}

struct Malformed {
    const char* name;
    // Owned text, since the face_of_256_corners case joins its statement together at run time.
    std::string text;
    const char* error; // after "<file>:"

    friend std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }
};

class MalformedObj : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedObj, IsRefusedWithItsLine)
{
    TempFolder dir;
    const std::string path = dir.Write("leaf.obj", GetParam().text);
    const auto read = ReadObjLeaf(path);
    EXPECT_FALSE(read.ok());
    // The whole message is compared, so a change of wording in the reader has to be repeated in
    // the table below. The no_faces entry starts with a space because its message has no line
    // number: after the path and colon comes " the file has no faces".
    EXPECT_EQ(read.error(), path + ":" + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, MalformedObj,
    ::testing::Values(
        Malformed{"word_for_a_number", "v 0 0 0\nv 1 abc 0\n", "2: 'abc' is not a finite number"},
        Malformed{"vertex_short_of_z", "# leaf\nv 1 2\n", "2: a vertex takes three coordinates: v x y z"},
        Malformed{"infinite_coordinate", "v 0 0 1e999\n", "1: '1e999' is not a finite number"},
        Malformed{"face_of_two", "v 0 0 0\nv 1 0 0\r\nf 1 2\n", "3: a face needs at least 3 vertices"},
        Malformed{"face_of_five_in_one_point", "v 0 0 0\nf 1 1 1 1 1\n",
                  "2: a face of 5 corners cannot be split into triangles: its corners lie on one line or in one point: "
                  "the face has no area"},
        Malformed{"face_of_five_on_a_line", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4 5\n",
                  "6: a face of 5 corners cannot be split into triangles: its corners lie on one line or in one point: "
                  "the face has no area"},
        Malformed{"pentagram", "v 0 1 0\nv 0.588 -0.809 0\nv -0.951 0.309 0\nv 0.951 0.309 0\nv -0.588 -0.809 0\nf 1 2 3 4 5\n",
                  "6: a face of 5 corners cannot be split into triangles: its edges cross (edge 1 and edge 3)"},
        Malformed{"bow_tie", "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 2 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4 5 6\n",
                  "7: a face of 6 corners cannot be split into triangles: its edges cross (edge 2 and edge 4)"},
        Malformed{"face_of_256_corners",
                  "v 0 0 0\nv 1 0 0\nv 1 1 0\nf" +
                      [] {
                          std::string corners;
                          // The corners cycle through vertices 1, 2 and 3, so each index is valid,
                          // and their number is one above the limit of 255. The expected message
                          // is the one about the limit, although such a face, which ends on the
                          // vertex it began with, could not be split either.
                          for (int i = 0; i < 256; ++i) corners += " " + std::to_string(1 + i % 3);
                          return corners;
                      }() +
                      "\n",
                  "4: a face of 256 corners; a leaf shape's faces take at most 255 (split it into smaller faces)"},
        Malformed{"corner_twice_in_a_row", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 2 3 4\n",
                  "5: a face of 5 corners cannot be split into triangles: corners 2 and 3 are in the same place"},
        Malformed{"beyond_float", "v 0 0 1e39\n",
                  "1: '1e39' is beyond the range of a float (about \u00B13.4e38), which the exported files hold"},
        Malformed{"texture_coordinate_beyond_float", "v 0 0 0\nvt 1e308 0\n",
                  "2: '1e308' is beyond the range of a float (about \u00B13.4e38), which the exported files hold"},
        Malformed{"most_negative_index", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -9223372036854775808 1 2\n",
                  "4: the face names an element before the first one"},
        Malformed{"most_negative_texture_index", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/-9223372036854775808 2/1 3/1\n",
                  "5: the face names an element before the first one"},
        Malformed{"relative_index_before_a_valid_one", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -9 2 3\n",
                  "4: the face names an element before the first one"},
        Malformed{"normal_past_the_normals", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//9999999999\n",
                  "5: the face names normal 9999999999, but the file has 1"},
        Malformed{"line_after_a_byte_order_mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nf 1 2 x\n",
                  "3: 'x' is no face vertex (v, v/vt, v//vn or v/vt/vn, numbered from 1)"},
        Malformed{"face_past_the_vertices", "v 0 0 0\nv 1 0 0\nv 1 1 0\n\nf 1 2 9\n",
                  "5: the face names vertex 9, but the file has 3"},
        Malformed{"face_index_zero", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n",
                  "4: '0' is no face vertex (v, v/vt, v//vn or v/vt/vn, numbered from 1)"},
        Malformed{"texture_coordinate_missing", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
                  "5: the face names texture coordinate 2, but the file has 1"},
        Malformed{"relative_index_before_the_first", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\n",
                  "3: the face names an element before the first one"},
        Malformed{"no_faces", "v 0 0 0\n", " the file has no faces; a leaf shape needs at least one"}),
    [](const auto& test) { return test.param.name; });

// Twice the signed area of triangle (a, b, c) of the shape, seen from +Z of the host.
double TwiceArea(const host::io::LeafShape& s, const TvPolygon& t)
{
    // The indices are used without a check, so the shape must come from a successful read, in
    // which the faces name existing points.
    const TvVector &a = s.points[static_cast<size_t>(t.a)], &b = s.points[static_cast<size_t>(t.b)],
                   &c = s.points[static_cast<size_t>(t.c)];
    // This is the z part of the cross product of the edges from a to b and from a to c, positive
    // when the corners turn counter-clockwise. For (0,0), (1,0), (1,1) it gives 1 * 1 - 0 * 1 = 1,
    // twice the area of 0.5, and -1 with b and c swapped. The points' z is ignored, so the result
    // is the true area only for faces parallel to the XY plane, as those in the table below are.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct Ngon {
    const char* name;
    const char* text;
    // A face of n corners splits into n - 2 triangles, also when a corner points inward or lies on
    // a side: 4 for six corners, 6 for the U's eight and 3 for the five of corner_on_a_side.
    size_t triangles;
    double area; // of the face
    friend std::ostream& operator<<(std::ostream& out, const Ngon& n) { return out << n.name; }
};

class NgonObj : public ::testing::TestWithParam<Ngon> {};

// A face of more than four corners becomes triangles that cover it exactly once, each turning
// the way the face turns, with every corner's texture coordinate kept.
TEST_P(NgonObj, BecomesTrianglesCoveringTheFace)
{
    TempFolder dir;
    const auto read = ReadObjLeaf(dir.Write("leaf.obj", GetParam().text));
    ASSERT_TRUE(read.ok()) << read.error();
    const host::io::LeafShape& leaf = *read;
    // Both sizes are asserted because the loop indexes polygons and uvw together.
    ASSERT_EQ(leaf.polygons.size(), GetParam().triangles);
    ASSERT_EQ(leaf.uvw.size(), leaf.polygons.size());
    double area = 0;
    for (size_t i = 0; i < leaf.polygons.size(); ++i) {
        const TvPolygon& t = leaf.polygons[i];
        EXPECT_EQ(t.c, t.d) << "polygon " << i << " is a triangle";
        // The file's faces run counter-clockwise seen from +Z; in the host's coordinates, Z
        // negated and the corners reversed, they run clockwise seen from the host's +Z.
        const double twice = TwiceArea(leaf, t);
        // The total area alone would not reveal a wrong split. A fan from the U's first corner
        // also sums to 5, because its triangle over (0,0), (2,2), (2,1) turns the other way and is
        // subtracted; here its doubled area would be +2 and fail. Demanding less than zero also
        // rejects a flat triangle, such as one made of the three corners on one side in
        // corner_on_a_side.
        EXPECT_LT(twice, 0) << "triangle " << i << " turns against the face or has no area";
        // The doubled area is negative here, so subtracting half of it adds the triangle's area as
        // a positive amount.
        area -= twice / 2;
        // Each corner's texture coordinate is its point's x and y in the file, v turned over.
        for (const auto& [corner, uv] :
             {std::pair{t.a, leaf.uvw[i].a}, std::pair{t.b, leaf.uvw[i].b}, std::pair{t.c, leaf.uvw[i].c}}) {
            // (single precision in edition 1.20: 1 - v rounds once more there)
            EXPECT_NEAR(uv.x, leaf.points[static_cast<size_t>(corner)].x, 1e-6);
            // The conversion leaves a point's x and y as they are, and the table gives each vertex
            // a texture coordinate equal to them. A corner that received another corner's
            // coordinate therefore shows up without a separate list of expected values.
            EXPECT_NEAR(uv.y, 1 - leaf.points[static_cast<size_t>(corner)].y, 1e-6);
        }
    }
    EXPECT_NEAR(area, GetParam().area, 1e-5);
}

// The areas can be worked out by hand: 3 * sqrt(3) / 2 for the hexagon, three unit squares for the
// L, 3 * 2 less a notch of 1 for the U, and 2 * 2 for the square. In corner_on_a_side a fan from
// the first corner would begin with (0,0), (1,0), (2,0), which has no area. A new case needs its
// corners counter-clockwise at z = 0 and one vt per vertex repeating its x and y, because the test
// body relies on both.
INSTANTIATE_TEST_SUITE_P(
    Faces, NgonObj,
    ::testing::Values(
        // A regular hexagon of radius 1, fanned from its first corner.
        Ngon{"convex_hexagon",
             "v 1 0 0\nv 0.5 0.8660254037844386 0\nv -0.5 0.8660254037844386 0\nv -1 0 0\nv -0.5 -0.8660254037844386 0\n"
             "v 0.5 -0.8660254037844386 0\nvt 1 0\nvt 0.5 0.8660254037844386\nvt -0.5 0.8660254037844386\nvt -1 0\n"
             "vt -0.5 -0.8660254037844386\nvt 0.5 -0.8660254037844386\nf 1/1 2/2 3/3 4/4 5/5 6/6\n",
             4, 2.598076211353316},
        // An L of three unit squares: the corner at (1, 1) points inward.
        Ngon{"concave_l",
             "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nvt 0 0\nvt 2 0\nvt 2 1\nvt 1 1\nvt 1 2\nvt 0 2\n"
             "f 1/1 2/2 3/3 4/4 5/5 6/6\n",
             4, 3},
        // A U: a fan from its first corner would cover the notch between its arms.
        Ngon{"concave_u",
             "v 0 0 0\nv 3 0 0\nv 3 2 0\nv 2 2 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\n"
             "vt 0 0\nvt 3 0\nvt 3 2\nvt 2 2\nvt 2 1\nvt 1 1\nvt 1 2\nvt 0 2\nf 1/1 2/2 3/3 4/4 5/5 6/6 7/7 8/8\n",
             6, 5},
        // A square with a corner in the middle of one side: no triangle of the three on one line.
        Ngon{"corner_on_a_side",
             "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 2 0\nvt 2 2\nvt 0 2\n"
             "f 1/1 2/2 3/3 4/4 5/5\n",
             3, 4}),
    [](const auto& test) { return test.param.name; });

TEST(ObjLeafReader, MissingFileIsNamed)
{
    const auto read = ReadObjLeaf("/nonexistent/leaf.obj");
    EXPECT_FALSE(read.ok());
    // No line number follows the path, unlike the messages for malformed statements, since no line
    // could be read.
    EXPECT_EQ(read.error(), "/nonexistent/leaf.obj: no such file");
}

} // namespace
