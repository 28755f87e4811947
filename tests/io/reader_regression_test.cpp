// Inputs that once got the leaf-shape readers wrong, each kept as a file in
// tests/fixtures/regression/.
#include <gtest/gtest.h>

#include <string>

#include "host/io/JsonLeafReader.h"
#include "host/io/ObjLeafReader.h"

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
    EXPECT_FALSE(read.shape);
    EXPECT_EQ(read.error, path + ":4: the face reads differently to OBJ readers (a '#' inside a word?): put a blank "
                                 "before a comment");
}

// A number beyond the range of a double is well-formed JSON that the JSON library refuses
// with an exception of another kind than a syntax error; it left the reader uncaught.
TEST(JsonLeafReaderRegression, NumberTooLargeForADoubleIsRefusedWithTheFileName)
{
    const std::string path = Regression("leaf_number_overflow.json");
    host::io::LeafReadResult read;
    ASSERT_NO_THROW(read = host::io::ReadJsonLeaf(path));
    EXPECT_FALSE(read.shape);
    EXPECT_EQ(read.error, path + ": number overflow parsing '1e400'");
}

} // namespace
