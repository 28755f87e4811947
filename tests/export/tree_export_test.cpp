// One export, as the command line and the studio make it: every format through either sink, the
// tree read only or given up, on threads or on the serial schedule, writes the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/export/TreeExport.h"
#include "host/generate/Generator.h"
#include "host/io/OutputFiles.h"
#include "host/io/OutputSink.h"
#include "host/parallel/Parallel.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using host::exporter::ExportRequest;
using host::exporter::Format;
using tolvo_test::TempFolder;

using Files = std::map<std::string, std::string>; // by file name

// The name is both the file to export and, with its dots made underscores, the name of the test,
// so no two cases may share one. A case that gives neither lods nor wind leaves both off.
struct ExportCase {
    const char* name; // the file's
    Format format;
    int lods = 0;
    bool wind = false;
};

// The request keeps the generator's address and no copy, so the generator must outlive it. The
// path is the bare file name, and a file kept in memory is later looked up under that name.
ExportRequest RequestFor(const ExportCase& c, const host::Object& generator)
{
    ExportRequest request;
    request.format = c.format;
    request.path = c.name;
    request.generator = &generator;
    request.engine.lods = c.lods;
    request.engine.wind = c.wind;
    return request;
}

// A failed export is noted but does not end the test, because a function with a return value
// cannot use ASSERT. The caller therefore checks that the map is not empty.
Files InMemory(const ExportRequest& request, const host::Object& tree)
{
    host::io::MemoryFiles sink;
    const auto written = host::exporter::ExportTree(request, tree, sink);
    EXPECT_TRUE(written.ok()) << written.error();
    Files files;
    for (auto& file : sink.Take()) files.emplace(file.name, std::move(file.bytes));
    return files;
}

class TreeExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(TreeExport, WritesTheSameBytesThroughEverySinkAndSchedule)
{
    const ExportCase& c = GetParam();
    const auto tree = tolvo_test::GrowInProcess(nlohmann::json{{"TREE_LEVELS", 5}, {"LEAF_COUNT", 3}});
    ASSERT_NE(tree.result, nullptr);
    const ExportRequest request = RequestFor(c, *tree.generator);

    const Files threaded = InMemory(request, *tree.result);
    ASSERT_FALSE(threaded.empty());
    // Equal bytes would prove little if every run wrote next to nothing, so the main file must
    // pass 1000 bytes. The call to at() throws if no file has the requested name.
    EXPECT_GT(threaded.at(c.name).size(), 1000u);
    {
        // Lives to the end of this block, so that the export below runs on the serial schedule and
        // the one to disk does not.
        const host::SerialSteps serial;
        EXPECT_TRUE(InMemory(request, *tree.result) == threaded) << "the serial schedule writes other bytes";
    }

    // On disk, from a tree given up to the export: the same files, and nothing but them.
    TempFolder dir;
    ExportRequest on_disk = request;
    on_disk.path = dir.File(c.name);
    // Builds once more before the cache is taken, since the tree given up to the export is the one
    // in the generator's cache.
    ASSERT_NE(host::BuildGenerator(*tree.generator), nullptr);
    host::ConsumedTree consumed(tree.generator->TakeCache());
    host::io::OutputFiles files;
    const auto written = host::exporter::ExportTree(on_disk, consumed, files);
    ASSERT_TRUE(written.ok()) << written.error();
    std::string error;
    // The folder is looked at only after the commit has succeeded.
    ASSERT_TRUE(files.Commit(&error)) << error;
    // The same number of files here, and each expected name read below, together leave no room for
    // an extra file.
    ASSERT_EQ(dir.Names().size(), threaded.size());
    for (const auto& [name, bytes] : threaded) {
        SCOPED_TRACE(name);
        const auto read = tolvo_test::ReadBytes(dir.path() / name);
        // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
        EXPECT_TRUE(std::string(read.begin(), read.end()) == bytes);
    }
}

// GoogleTest allows only letters, digits and underscores in these names: "tree.glb" becomes
// "tree_glb".
INSTANTIATE_TEST_SUITE_P(Formats, TreeExport,
                         ::testing::Values(ExportCase{"tree.glb", Format::Glb}, ExportCase{"tree.gltf", Format::Gltf},
                                           ExportCase{"tree.obj", Format::Obj}, ExportCase{"tree.json", Format::Json},
                                           ExportCase{"lods.glb", Format::Glb, 2, true}, ExportCase{"lods.obj", Format::Obj, 2}),
                         [](const auto& test) {
                             std::string name = test.param.name;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

TEST(MemoryFiles, RefusesASecondFileOfTheSameName)
{
    host::io::MemoryFiles sink;
    std::string error;
    ASSERT_NE(sink.Add("tree.glb", &error), nullptr);
    EXPECT_EQ(sink.Add("tree.glb", &error), nullptr);
    EXPECT_NE(error.find("same name"), std::string::npos) << error;
}

// The generator is a real one and only the tree is null, so the refusal comes from the tree. The
// sink must hold no partly written file afterwards.
TEST(TreeExport, AGivenUpTreeOfNothingIsRefused)
{
    const auto tree = tolvo_test::GrowInProcess(nlohmann::json::object());
    host::ConsumedTree none(nullptr);
    host::io::MemoryFiles sink;
    const auto written = host::exporter::ExportTree(RequestFor({"tree.glb", Format::Glb}, *tree.generator), none, sink);
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(sink.Take().empty());
}

} // namespace
