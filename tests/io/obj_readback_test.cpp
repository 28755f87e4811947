// OBJ files read back by another importer, assimp's, find the objects and the faces the host
// holds.
#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <sstream>

#include "host/io/OutputFiles.h"
#include "host/io/JsonLeafReader.h"
#include "host/io/ObjWriter.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using tolvo_test::TempFolder;

// Faces per mesh name, from the mesh lines of `assimp info FILE -r` (a raw import: polygons
// as the file has them): "    0 (Tolvo): [256 / 0 / 64 | polygon]".
std::map<std::string, size_t> FacesByName(const std::string& info)
{
    std::map<std::string, size_t> faces;
    std::istringstream in(info);
    std::string text;
    while (std::getline(in, text)) {
        // For the sample line above, open is 5, the space before the bracket, and close is 12,
        // where "): [" starts, so the name is the five characters from 7. Lines without both marks
        // in this order are passed over.
        const size_t open = text.find(" (");
        const size_t close = text.find("): [");
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        // Only digits may stand between the indent and " (": in the sample they run from 4 up to
        // open at 5. This drops other lines of the report that have a bracketed name but no mesh
        // index before it.
        const size_t first = text.find_first_not_of(' ');
        if (first == open || text.find_first_not_of("0123456789", first) != open) continue;
        // [vertices / bones / faces | types]: the number after the second slash.
        std::istringstream numbers(text.substr(close + 4));
        size_t vertices = 0, bones = 0, count = 0;
        char slash1 = 0, slash2 = 0;
        // The sample gives 256, 0 and 64, and reading stops before the bar. Counts are added, not
        // assigned, so several meshes of one name are summed.
        if (numbers >> vertices >> slash1 >> bones >> slash2 >> count && slash1 == '/' && slash2 == '/')
            faces[text.substr(open + 2, close - open - 2)] += count;
    }
    return faces;
}

struct TreeCase {
    const char* name;
    nlohmann::json params;
    bool custom_leaf;
    bool needs_roots;

    // GoogleTest prints a parameter through this operator, so a failure shows the case's name.
    friend std::ostream& operator<<(std::ostream& out, const TreeCase& c) { return out << c.name; }
};

class AssimpReadBack : public ::testing::TestWithParam<TreeCase> {};

TEST_P(AssimpReadBack, FindsEveryFaceOfWoodAndLeaves)
{
    const TreeCase& c = GetParam();
    // Comes before the search for assimp, so a case that cannot run here is skipped even where the
    // tool is absent.
    if (c.needs_roots && !tolvo_test::EditionHasRoots()) GTEST_SKIP() << "this edition has no roots";
    const auto assimp = tolvo_test::FindProgram("assimp");
    ASSERT_TRUE(assimp) << "assimp is not installed: TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs assimp-utils";

    // Stays null unless the case asks for a custom leaf, and is handed on as null then.
    std::unique_ptr<host::PolygonObject> leaf;
    if (c.custom_leaf) {
        const auto read = host::io::ReadJsonLeaf(tolvo_test::IoFixture("leaf.json"));
        ASSERT_TRUE(read.ok()) << read.error();
        leaf = host::io::MakeLeafObject(*read);
    }
    const auto tree = tolvo_test::GrowInProcess(c.params, std::move(leaf));
    ASSERT_NE(tree.result, nullptr);
    TempFolder dir;
    host::io::OutputFiles files;
    // WriteObj only stages its output; the files reach their targets in Commit, which therefore
    // has to come before assimp runs.
    ASSERT_TRUE(host::io::WriteObj(*tree.result, {dir.File("tree.obj")}, files).ok());
    std::string error;
    ASSERT_TRUE(files.Commit(&error)) << error;

    const auto run = tolvo_test::RunProgram({*assimp, "info", dir.File("tree.obj"), "-r"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto faces = FacesByName(run.out);
    std::map<std::string, size_t> expected;
    // A later child of the same name would overwrite the count of an earlier one, while
    // FacesByName adds them up, so the children's names must differ. A child that is no
    // PolygonObject makes the cast throw.
    for (const auto& child : tree.result->children())
        expected[child->name()] = dynamic_cast<const host::PolygonObject&>(*child).polygons().size();
    // Comparing whole maps also catches a mesh that is missing, extra or renamed.
    EXPECT_EQ(faces, expected) << run.out;
    // The quotes matter: a bare tree would also match the file name tree.obj.
    EXPECT_NE(run.out.find("'tree'"), std::string::npos) << "the material library was read";
    EXPECT_NE(run.out.find("'leafs'"), std::string::npos);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Trees, AssimpReadBack,
                         ::testing::Values(TreeCase{"default", nlohmann::json::object(), false, false},
                                           TreeCase{
                                               "roots_and_custom_leaf", {{"ROOT_ENABLE", true}, {"LEAF_COUNT", 3}}, true, true}),
                         [](const auto& test) { return test.param.name; });

} // namespace
