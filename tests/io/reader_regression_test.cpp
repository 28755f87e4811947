// Inputs that once got the leaf-shape readers wrong, each kept as a file in
// tests/fixtures/regression/.
#include <gtest/gtest.h>

#include <optional>

#include <string>

#include "host/io/JsonLeafReader.h"
#include "host/io/ObjLeafReader.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Regression(const std::string& name) { return std::string(TOLVO_TEST_FIXTURES) + "/regression/" + name; }

// The OBJ library takes "3#" for 3 and reads on past the '#', so this face has five
// vertices to it although the line check counted three; the reader wrote the fourth and
// fifth corner past its array of four. Faces of any size are read now, but the two readings
// still differ, and the line is refused rather than read one way or the other.
TEST(ObjLeafReaderRegression, FaceThatTheLibraryReadsWithFiveVerticesIsRefused)
{
    const std::string path = Regression("obj_face_with_hash_in_a_word.obj");
    const auto read = host::io::ReadObjLeaf(path);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), path + ":4: the face reads differently to OBJ readers (a '#' inside a word?): put a blank "
                                   "before a comment");
}

// Vertex weights (vw), an extension of the OBJ library, are no part of a leaf shape; the
// library read them unchecked and converted a joint number of 1e30 to an int, which is
// undefined behaviour (found by fuzz_obj_leaf), and refused a negative one. It never sees
// them now: the shape is read as without those lines.
TEST(ObjLeafReaderRegression, VertexWeightsAreLeftToTheSideWhateverTheyHold)
{
    const std::string path = Regression("obj_vertex_weights.obj");
    const auto read = host::io::ReadObjLeaf(path);
    ASSERT_TRUE(read.ok()) << read.error();

    tolvo_test::TempFolder dir;
    const auto plain = host::io::ReadObjLeaf(dir.Write("plain.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    ASSERT_TRUE(plain.ok()) << plain.error();
    ASSERT_EQ(read->points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read->points[i].x, plain->points[i].x) << i;
        EXPECT_EQ(read->points[i].y, plain->points[i].y) << i;
        EXPECT_EQ(read->points[i].z, plain->points[i].z) << i;
    }
    ASSERT_EQ(read->polygons.size(), 1u);
    const TvPolygon& q = read->polygons[0];
    const TvPolygon& e = plain->polygons[0];
    EXPECT_TRUE(q.a == e.a && q.b == e.b && q.c == e.c && q.d == e.d);
}

// A number beyond the range of a double is well-formed JSON that the JSON library refuses
// with an exception of another kind than a syntax error; it left the reader uncaught.
TEST(JsonLeafReaderRegression, NumberTooLargeForADoubleIsRefusedWithTheFileName)
{
    const std::string path = Regression("leaf_number_overflow.json");
    std::optional<host::io::LeafReadResult> found;
    ASSERT_NO_THROW(found.emplace(host::io::ReadJsonLeaf(path)));
    const host::io::LeafReadResult& read = *found;
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), path + ": number overflow parsing '1e400'");
}

} // namespace
