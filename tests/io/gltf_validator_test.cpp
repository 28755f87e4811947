// Every kind of glTF file the exporter writes passes the Khronos glTF validator, run under
// Node, with no error and no warning.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/io/OutputFiles.h"
#include "host/io/GltfWriter.h"
#include "tests/support/InProcess.h"
#include "host/io/JsonLeafReader.h"
#include "host/io/ObjLeafReader.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using nlohmann::json;
using tolvo_test::TempFolder;

struct TreeCase {
    const char* name;
    // Parameter values by name, passed to GrowInProcess; an empty object overrides nothing.
    json params;
    const char* leaf; // a fixture, or empty for the built-in leaf
    bool binary;
    // Set for cases that switch roots on; they are skipped, not failed, in an edition without
    // them.
    bool needs_roots;

    // GoogleTest prints a failing case's parameter through this, so the message shows its name
    // instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const TreeCase& c) { return out << c.name; }
};

class Validator : public ::testing::TestWithParam<TreeCase> {};

TEST_P(Validator, FindsNoErrorAndNoWarning)
{
    const TreeCase& c = GetParam();
    // Asked before the tools are looked for, so such a case is skipped even where Node is missing.
    // A missing tool, by contrast, fails the test.
    if (c.needs_roots && !tolvo_test::EditionHasRoots()) GTEST_SKIP() << "this edition has no roots";
    const auto node = tolvo_test::FindProgram("node");
    ASSERT_TRUE(node) << "Node.js is not installed: TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs it";
    const std::string js = TOLVO_TEST_JS_DIR;
    ASSERT_TRUE(std::filesystem::exists(js + "/node_modules/gltf-validator"))
        << "the glTF validator is not installed in " << js << ": CTest's js_packages step runs npm ci there";

    std::unique_ptr<host::PolygonObject> leaf;
    if (*c.leaf != '\0') {
        const std::string path = tolvo_test::IoFixture(c.leaf);
        // The file's ending picks the reader: leaf.obj goes to the OBJ reader, and any other name,
        // such as leaf.json, to the JSON one.
        const auto read = path.ends_with(".obj") ? host::io::ReadObjLeaf(path) : host::io::ReadJsonLeaf(path);
        ASSERT_TRUE(read.ok()) << read.error();
        leaf = host::io::MakeLeafObject(*read);
    }
    const auto tree = tolvo_test::GrowInProcess(c.params, std::move(leaf));
    ASSERT_NE(tree.result, nullptr);
    TempFolder dir;
    const std::string path = dir.File(c.binary ? "tree.glb" : "tree.gltf");
    host::io::OutputFiles files;
    host::io::GltfOptions options;
    options.path = path;
    options.binary = c.binary;
    const auto written = host::io::WriteGltf(*tree.result, options, files);
    ASSERT_TRUE(written.ok()) << written.error();
    std::string error;
    // The validator opens the file by its path, so the output has to be committed before it is
    // run.
    ASSERT_TRUE(files.Commit(&error)) << error;

    const auto run = tolvo_test::RunProgram({*node, js + "/validate.mjs", path});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    const json reports = json::parse(run.out);
    // The script prints a JSON array of reports; one path was passed, so one report is expected.
    ASSERT_EQ(reports.size(), 1u);
    const json& report = reports[0];
    EXPECT_EQ(report["errors"], 0) << report.dump(2);
    EXPECT_EQ(report["warnings"], 0) << report.dump(2);
    // A .glb carries its buffer inside, and a result without children has no geometry to store, so
    // only the remaining cases must name an external buffer.
    if (!c.binary && tree.result->children().size() != 0) {
        ASSERT_FALSE(report["resources"].empty());
        EXPECT_EQ(report["resources"][0]["storage"], "external") << "the buffer is the .bin file beside it";
    }
    // Messages of lower severity don't fail the test but are printed for the reader. The pointer
    // may be absent from a message, hence the default.
    for (const json& m : report["messages"])
        std::printf("  %s %s at %s\n", m["code"].get<std::string>().c_str(), m["message"].get<std::string>().c_str(),
                    m.value("pointer", "").c_str());
}

const json kTrunk = {{"TREE_LEVELS", 1}, {"TREE_BRANCHES", 0}, {"TREE_JITTER", 0.0}};
const json kRoots = {{"ROOT_ENABLE", true}, {"TREE_LEVELS", 3}, {"LEAF_SEGMENTS", 3}, {"LEAF_COUNT", 4}};
// Must stay large enough for a mesh of more than 65,535 vertices, since the case using it is there
// for 32-bit indices and nothing in the test checks their width.
const json kBig = {{"TREE_LEVELS", 6}, {"TREE_BRANCHES", 4}, {"LEAF_SEGMENTS", 4}, {"LEAF_COUNT", 6}};

INSTANTIATE_TEST_SUITE_P(
    Trees, Validator,
    ::testing::Values(TreeCase{"default_glb", json::object(), "", true, false},
                      TreeCase{"default_gltf", json::object(), "", false, false}, TreeCase{"trunk_glb", kTrunk, "", true, false},
                      TreeCase{"roots_and_obj_leaf_glb", kRoots, "leaf.obj", true, true},
                      TreeCase{"roots_and_json_leaf_gltf", kRoots, "leaf.json", false, true},
                      TreeCase{"wood_only_glb", {{"TREE_SHOW_LEAVES", false}}, "", true, false},
                      TreeCase{"nothing_shown_gltf", {{"TREE_SHOW_LEAVES", false}, {"TREE_SHOW_WOOD", false}}, "", false, false},
                      TreeCase{"leaf_without_uv_glb", json::object(), "leaf_no_uv.obj", true, false},
                      TreeCase{"large_with_32_bit_indices_glb", kBig, "", true, false}),
    [](const auto& test) { return test.param.name; });

} // namespace
