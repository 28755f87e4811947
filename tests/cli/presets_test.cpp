// The presets: every one grows within the generator's bounds into a glTF file that the Khronos
// validator passes, has its thumbnail, and is an ordinary parameters file; --preset comes
// before --params and --set; `tolvo presets` lists them; wrong names and indexes are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using nlohmann::json;
using tolvo_test::RunProgram;
using tolvo_test::TempFolder;

tolvo_test::RunResult Tolvo(std::vector<std::string> arguments) { return tolvo_test::RunTolvo(std::move(arguments)); }

#if TOLVO_EDITION != 120

// Uses EXPECT because ASSERT cannot leave a function that returns a value. If the output is no
// JSON, parse throws and the calling test fails.
json Presets()
{
    const auto run = Tolvo({"presets", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return json::parse(run.out);
}

// Grows the presets one after another and collects the files, then validates them together in a
// single run of Node.js.
TEST(Presets, EveryOneGrowsAValidFileAndHasItsThumbnail)
{
    const json presets = Presets();
    ASSERT_GE(presets.size(), 8u);
    const auto node = tolvo_test::FindProgram("node");
    ASSERT_TRUE(node) << "Node.js is not installed: TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs it";
    TempFolder dir;
    // Starts as the program and its script; the loop adds the path of each tree that was grown,
    // which makes this the complete command line.
    std::vector<std::string> validate{*node, std::string(TOLVO_TEST_JS_DIR) + "/validate.mjs"};
    for (const json& preset : presets) {
        const std::string name = preset["name"];
        EXPECT_FALSE(preset["description"].get<std::string>().empty()) << name;
        // A thumbnail: a PNG file.
        ASSERT_TRUE(preset["thumbnail"].is_string()) << name;
        const auto png = tolvo_test::ReadBytes(preset["thumbnail"].get<std::string>());
        // Makes sure the bytes read in the next line exist. A PNG file starts with one byte that
        // is not a letter, followed by the letters PNG, hence the range from 1 up to 4.
        ASSERT_GT(png.size(), 8u) << name;
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << name;
        // It grows: the generator's bounds refuse a tree that would pass them.
        const std::string file = dir.File(name + ".glb");
        const auto grown = Tolvo({"grow", "--preset", name, "-o", file});
        ASSERT_EQ(grown.exit_code, 0) << name << ": " << grown.err;
        const tinygltf::Model model = tolvo_test::LoadGltf(file);
        EXPECT_NE(tolvo_test::FindNode(model, "Tolvo"), nullptr) << name;
        validate.push_back(file);
    }
    const auto run = RunProgram(validate);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const json& report : json::parse(run.out)) {
        EXPECT_EQ(report["errors"], 0) << report["file"] << report["messages"].dump(1);
        // A warning fails the test just as an error does.
        EXPECT_EQ(report["warnings"], 0) << report["file"] << report["messages"].dump(1);
    }
}

TEST(Presets, AreOrdinaryParametersFilesAppliedBeforeParamsAndSet)
{
    const json presets = Presets();
    const json* oak = nullptr;
    // Has to loop by reference: oak keeps the address of an element of presets, which stays valid
    // for the rest of the test.
    for (const json& p : presets)
        if (p["name"] == "oak") oak = &p;
    ASSERT_NE(oak, nullptr);
    TempFolder dir;
    const std::string params = dir.Write("more.json", R"({"TREE_LEVELS": 3, "TREE_SIDES": 9})");
    // The order of the options on the command line does not count. In the last row the preset
    // gives 7 levels and 16 sides, the file changes them to 3 and 9, and --set then changes the
    // sides to 5, which leaves 3 and 5.
    struct Case {
        std::vector<std::string> arguments;
        int levels, sides;
    } cases[] = {
        {{"--preset", "oak"}, 7, 16},
        {{"--preset", "OAK"}, 7, 16},
        {{"--params", (*oak)["params"], "--leaf", (*oak)["leaf"]}, 7, 16},
        {{"--params", params, "--preset", "oak"}, 3, 9},
        {{"--set", "TREE_SIDES=5", "--params", params, "--preset", "oak"}, 3, 5},
    };
    std::vector<json> results;
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"grow"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"-o", dir.File("tree.json")});
        const auto run = Tolvo(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // Each case writes to the same tree.json, so the dump has to be read before the next run
        // replaces it.
        const json dump = json::parse(tolvo_test::ReadText(dir.File("tree.json")));
        EXPECT_EQ(dump["container"]["1000"], c.levels); // TREE_LEVELS
        EXPECT_EQ(dump["container"]["1010"], c.sides);  // TREE_SIDES
        results.push_back(dump["result"]);
    }
    // The first two cases differ only in the case of the letters, so the name of a preset is
    // matched without regard to it.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]) << "--preset is --params with the preset's leaf";
}

#endif

TEST(Presets, ListsEveryPresetWithItsDescription)
{
    const auto run = Tolvo({"presets"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The newline before and the blank after the name require a row of its own, so the word oak
    // within a description does not count.
    for (const char* name : {"oak", "birch", "willow", "fir", "sapling", "shrub", "dead-tree", "root-plate"})
        EXPECT_NE(run.out.find(std::string("\n") + name + " "), std::string::npos) << name << " in\n" << run.out;
}

// Two kinds of failure are kept apart: a mistyped name is a usage error with exit code 2, a faulty
// or absent index ends with exit code 1.
TEST(Presets, RefusesUnknownNamesAndBrokenIndexes)
{
    TempFolder dir;
    const auto typo = Tolvo({"grow", "--preset", "wilow", "-o", dir.File("tree.glb")});
    EXPECT_EQ(typo.exit_code, 2);
    EXPECT_NE(typo.err.find("did you mean willow?"), std::string::npos) << typo.err;
    EXPECT_TRUE(dir.Names().empty());

    // The indexes go wrong at different depths: the outermost value, an entry without its
    // description, a leaf outside the presets folder, a thumbnail that is no text, and JSON that
    // breaks off, where the message has to give file and line.
    struct Case {
        const char* index;
        const char* message;
    } cases[] = {
        {"[1, 2]", "the index is to be an object"},
        {R"({"oak": {"leaf": "oak-leaf.obj"}})", "preset oak is to be an object with a \"description\""},
        {R"({"oak": {"description": "x", "leaf": "../secret.obj"}})", "no plain file name in the presets folder"},
        {R"({"oak": {"description": "x", "thumbnail": 3}})", "is to be a file name"},
        {R"({"oak": )", "presets.json:1:"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Write("presets.json", c.index);
        const auto run = Tolvo({"presets", "--folder", folder.path().string()});
        EXPECT_EQ(run.exit_code, 1) << c.index;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.index << ": " << run.err;
    }
    // Works because dir is still empty: the refused grow above wrote nothing into it, so it serves
    // as a folder without an index.
    const auto none = Tolvo({"presets", "--folder", dir.path().string()});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("holds no presets index"), std::string::npos) << none.err;
}

} // namespace
