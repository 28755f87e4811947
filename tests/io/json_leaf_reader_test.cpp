// Leaf shapes from Tolvo's JSON form, in the host's coordinates as they are.
#include <gtest/gtest.h>

#include <ostream>

#include "host/io/JsonLeafReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using host::io::ReadJsonLeaf;
using tolvo_test::TempFolder;

TEST(JsonLeafReader, ReadsPointsPolygonsAndUvwUnchanged)
{
    // The shape is read from a fixture on disk. The numbers checked below are whole, which a float
    // and a double both hold exactly, so EXPECT_EQ needs no tolerance, and the casts give both
    // sides the type TvReal.
    const auto read = ReadJsonLeaf(tolvo_test::IoFixture("leaf.json"));
    ASSERT_TRUE(read.ok()) << read.error();
    const auto& leaf = *read;
    ASSERT_EQ(leaf.points.size(), 5u);
    EXPECT_EQ(leaf.points[2].z, static_cast<TvReal>(-1));
    ASSERT_EQ(leaf.polygons.size(), 2u);
    EXPECT_EQ(leaf.polygons[1].c, 1);
    EXPECT_EQ(leaf.polygons[1].d, 1) << "a polygon of three indices repeats c in d";
    ASSERT_EQ(leaf.uvw.size(), 2u);
    EXPECT_EQ(leaf.uvw[0].a.y, static_cast<TvReal>(1));
    EXPECT_EQ(leaf.uvw[1].d.x, static_cast<TvReal>(1)) << "a triangle's d repeats c";
}

TEST(JsonLeafReader, ShapeWithoutUvwHasNoTag)
{
    TempFolder dir;
    // Leaving the "uvw" key out is accepted and gives an empty list. Writing "uvw": [] beside one
    // polygon is a different matter: the uvw_count case below expects that to be refused.
    const auto read = ReadJsonLeaf(dir.Write("leaf.json", R"({"points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0,1,2]]})"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read->uvw.empty());
}

struct Malformed {
    const char* name;
    // A std::string carries its own length, which the nul_byte case needs: a plain char pointer
    // would end at the zero byte. That case passes the length 33, made of 15 characters on the
    // first line with its newline and 18 on the second.
    std::string text;
    const char* error; // after "<file>"

    // GoogleTest prints the parameter of a failed case through this operator, so a report shows
    // the short name instead of the text or raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }
};

class MalformedJsonLeaf : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedJsonLeaf, IsRefusedWithWhereAndWhat)
{
    TempFolder dir;
    const std::string path = dir.Write("leaf.json", GetParam().text);
    const auto read = ReadJsonLeaf(path);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error().substr(0, path.size()), path);
    // The search starts behind the path, so a path that happens to contain the wanted words cannot
    // satisfy it. The fragment may stand anywhere in the rest, which lets empty_file pin down only
    // the position ":1:1: " and leave the wording open.
    EXPECT_NE(read.error().find(GetParam().error, path.size()), std::string::npos) << read.error();
}

// The column in nested_too_deep follows from the limit: the outer object is level 1, so the 256th
// bracket opens level 257, and after the 11 characters of {"points": it stands in column 11 + 256
// = 267. In the two beyond_float cases 1e39 and 1e308 are finite as doubles, so they are refused
// for the range of a float alone. The lambda's names become part of the test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MalformedJsonLeaf,
    ::testing::Values(
        Malformed{"syntax_error_names_its_line", "{\n  \"points\": [[0, 0, 0]],\n  \"polygons\": [[0, 0, 0]\n}\n",
                  ":4:1: syntax error"},
        Malformed{"empty_file", "", ":1:1: "},
        Malformed{"unknown_key", R"({"points": [], "polygons": [], "uvws": []})", ": unknown key \"uvws\""},
        Malformed{"point_of_two", R"({"points": [[0, 0]], "polygons": []})", ": points[0] must be [x, y, z]"},
        Malformed{"index_past_the_points", R"({"points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0, 1, 3]]})",
                  ": polygons[0] names point 3, but the shape has 3 points (counted from 0)"},
        Malformed{"fractional_index", R"({"points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0, 1, 1.5]]})",
                  ": polygons[0] must list whole point indices"},
        Malformed{"uvw_count", R"({"points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0, 1, 2]], "uvw": []})",
                  ": \"uvw\" must hold one entry per polygon (1)"},
        Malformed{"no_polygons", R"({"points": [[0,0,0]], "polygons": []})", ": the shape has no polygons"},
        Malformed{"not_an_object", "[1, 2]", ": a leaf shape is an object"},
        Malformed{"point_beyond_float", "{\"points\": [[0,0,0],\n  [1e39,0,0],\n  [1,1,0]], \"polygons\": [[0, 1, 2]]}",
                  ":2: points[1][0] is too large (a float reaches about \u00B13.4e38)"},
        Malformed{"uvw_beyond_float",
                  "{\"points\": [[0,0,0],[1,0,0],[1,1,0]],\n\"polygons\": [[0, 1, 2]],\n\"uvw\": [\n[[0,0],\n[1e308,0],[0,1]]]}",
                  ":5: uvw[0][1][0] is too large (a float reaches about \u00B13.4e38)"},
        Malformed{"index_past_the_points_on_its_line",
                  "{\"points\": [[0,0,0],[1,0,0],[1,1,0]],\n \"polygons\": [\n  [0, 1, 2],\n  [\"0\", 1, 2]]}",
                  ":4: polygons[1] must list whole point indices"},
        Malformed{"nested_too_deep", "{\"points\": " + std::string(300, '[') + std::string(300, ']') + "}",
                  ":1:267: arrays and objects nest more than 256 deep here"},
        Malformed{"nul_byte", std::string("{\"points\": [],\n \"polygons\": []\0 }", 33),
                  ":2:16: a NUL byte: JSON text holds none"}),
    [](const auto& test) { return test.param.name; });

} // namespace
