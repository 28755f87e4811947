// `tolvo grow` as scripts run it: the default tree, every output format on the default tree and
// on a tree with roots and a custom leaf, the JSON dump equal to what the in-process host
// holds, and --version and --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <tiny_obj_loader.h>

#include <nlohmann/json.hpp>

#include "tests/support/InProcess.h"
#include "host/io/JsonLeafReader.h"
#include "host/io/ObjLeafReader.h"
#include "app/ParameterSettings.h"
#include "tests/support/Run.h"
#include "host/io/SceneDump.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"
#include "host/generate/Generator.h"
#include "host/model/Text.h"
#include "host/engine/ZeroArea.h"

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// The two escapes are the UTF-8 bytes of "ä". A hex escape runs on for as long as hex digits
// follow, and this one ends where it should because "t" is none; a name with a letter from a to f
// there would need its literal split.
const char* const kLeaves = "Bl\xC3\xA4tter";

// The same tree grown in this process, through the same parameter code as the command line.
struct InProcessTree {
    // Keeps the tree's object alive for as long as a test reads the container or the result
    // through this struct. Moving the struct moves only the pointer, so the object stays at its
    // address.
    std::unique_ptr<host::Object> generator;
    // Not owned here. It is what the last BuildGenerator call returned, so a test that changes a
    // parameter afterwards must build again and store the new pointer. It is null until the first
    // build, and callers check it before use.
    const host::Object* result = nullptr;
};

// An empty file name means that the input is not given. Parameters and leaf both go into the
// object before the build, which reads them from there. There is no argument for `--set`: a test
// that passes one to the program sets the same value on the generator itself and builds a second
// time.
InProcessTree Grow(const std::string& params_file, const std::string& leaf_file)
{
    InProcessTree tree;
    tree.generator = tolvo_test::NewTolvo();
    if (!params_file.empty())
        tolvo_cli::Apply(*tree.generator, tolvo_cli::SettingsFromFile(tolvo_test::TolvoDescription(), params_file));
    if (!leaf_file.empty()) {
        // tolvo reads an OBJ leaf in metres, as it writes OBJ files.
        host::io::ObjLeafOptions metres;
        // The inverse of the 0.01 that TrianglesWithArea passes for the way out: a leaf coordinate
        // of 0.05 in the OBJ file stands for 5 units in the host. Only the OBJ reader gets these
        // options; a JSON leaf is read without them.
        metres.scale = 100;
        const auto read =
            leaf_file.ends_with(".obj") ? host::io::ReadObjLeaf(leaf_file, metres) : host::io::ReadJsonLeaf(leaf_file);
        EXPECT_TRUE(read.ok()) << read.error();
        tree.generator->AppendChild(host::io::MakeLeafObject(*read));
    }
    tree.result = host::BuildGenerator(*tree.generator);
    return tree;
}

// Builds the line the program's summary must contain for one mesh, in the form `wood "Tolvo": 120
// points, 80 polygons`, from the mesh grown in this process. The first child with the name counts.
// If there is none, the text returned says so and shows up in the caller's comparison.
std::string CountLine(const char* what, const char* name, const host::Object& result)
{
    for (const auto& c : result.children())
        if (c->name() == name) {
            // A cast to a reference throws std::bad_cast if the child of that name is no polygon
            // object, which GoogleTest reports as a failure of the test.
            const auto& mesh = dynamic_cast<const host::PolygonObject&>(*c);
            return std::string(what) + " \"" + name + "\": " + std::to_string(mesh.points().size()) + " points, " +
                   std::to_string(mesh.polygons().size()) + " polygons";
        }
    return "no " + std::string(name);
}

TEST(Grow, WithNoFlagsGrowsTheDefaultTreeIntoTreeGlbAndSaysWhereAndHowBig)
{
    TempFolder dir;
    // The output name is relative to the folder the program runs in, while the "Wrote" line is
    // expected to show the path inside that folder as TempFolder spells it.
    const auto run = RunProgram({TolvoExecutable(), "grow", "-o", "tree.glb"}, dir.path().string());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole folder is compared, so a texture or buffer written beside the .glb would fail
    // here.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"tree.glb"});
    EXPECT_NE(run.out.find("Wrote " + (dir.File("tree.glb")) + "\n"), std::string::npos) << run.out;

    const InProcessTree tree = Grow("", "");
    ASSERT_NE(tree.result, nullptr);
    EXPECT_NE(run.out.find(CountLine("wood", "Tolvo", *tree.result)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(CountLine("leaves", kLeaves, *tree.result)), std::string::npos) << run.out;
    // Exit code 0 is not enough: a mere warning on the error stream also fails the default run.
    EXPECT_TRUE(run.err.empty()) << run.err;

    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    EXPECT_NE(tolvo_test::FindNode(model, "Tolvo"), nullptr);
    EXPECT_NE(tolvo_test::FindNode(model, kLeaves), nullptr);
}

// One output format with the folder it must leave behind. The file lists are compared as a whole
// and in order, so they are kept sorted by byte: "tree.gltf" comes before "tree_bark.png" because
// "." sorts before "_". The parameters and the leaf come from the fixtures folder and so never
// appear in the list.
struct FormatCase {
    const char* name;
    const char* output;
    std::vector<std::string> files; // what the folder holds afterwards, besides the inputs
    bool roots_and_leaf;

    // GoogleTest finds this by argument-dependent lookup and prints the case by its name; without
    // it a failure would show the bytes of the struct.
    friend std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }
};

class GrowFormat : public ::testing::TestWithParam<FormatCase> {};

// Judged as the files, in metres, hold the triangles.
std::vector<uint8_t> TrianglesWithArea(const host::PolygonObject& mesh)
{
    // The engine takes plain arrays, so points and polygons are copied out of the mesh first. The
    // result has an entry for each polygon, and zero means that none of its triangles has an area.
    std::vector<host::engine::Point3> points;
    for (size_t i = 0; i < mesh.points().size(); ++i)
        points.push_back({mesh.points()[i].x, mesh.points()[i].y, mesh.points()[i].z});
    std::vector<TvPolygon> polygons(mesh.polygons().size());
    for (size_t i = 0; i < polygons.size(); ++i) polygons[i] = mesh.polygons()[i];
    // The factor 0.01 turns host units into the metres of the files. A triangle is judged at the
    // size it is written with, so a very small one can count as having no area here although it
    // has one in host units.
    return host::engine::TrianglesWithArea(points, polygons, 0.01);
}

// The summary counts what the file holds, and what it leaves out of the tree's polygons.
void ExpectSummaryCounts(const std::string& out, const host::PolygonObject& wood, const host::PolygonObject& leaves,
                         size_t wood_triangles, size_t leaf_triangles)
{
    // A polygon whose c and d are the same point index is a triangle and counts one; any other is
    // a quad and counts two. Three quads and two triangles make 8; if the file holds 7 of them,
    // the summary must say that 1 was left out.
    size_t all = 0;
    for (const auto* mesh : {&wood, &leaves})
        for (size_t i = 0; i < mesh->polygons().size(); ++i) all += mesh->polygons()[i].c == mesh->polygons()[i].d ? 1 : 2;
    const size_t written = wood_triangles + leaf_triangles;
    EXPECT_NE(out.find("  written: " + std::to_string(written) + " triangles (wood " + std::to_string(wood_triangles) +
                       ", leaves " + std::to_string(leaf_triangles) + ")\n"),
              std::string::npos)
        << out;
    // Stops before the subtraction below, which is unsigned and would wrap round to a huge number
    // if more were written than the tree has. It also requires that each tree tested here really
    // has triangles without area, as the "left out" line is checked next.
    ASSERT_GT(all, written);
    EXPECT_NE(out.find("  left out " + std::to_string(all - written) + " triangles without area"), std::string::npos) << out;
}

// Grows one tree twice, by the program into a file and in this process, then reads the file back
// with a reader chosen by its extension. The glTF and OBJ branches compare counts, names and the
// printed summary; the JSON branch compares the complete text.
TEST_P(GrowFormat, WritesAFileThatReadsBackAsTheTree)
{
    const FormatCase& c = GetParam();
    if (c.roots_and_leaf && !tolvo_test::EditionHasRoots()) GTEST_SKIP() << "this edition has no roots";
    TempFolder dir;
    std::vector<std::string> args{TolvoExecutable(), "grow", "-o", dir.File(c.output)};
    std::string params, leaf;
    if (c.roots_and_leaf) {
        params = tolvo_test::IoFixture("roots_params.json");
        leaf = tolvo_test::IoFixture("leaf.obj");
        // `--set` comes on top of the parameters file, so the in-process tree must get
        // ROOT_BRANCHES after the file's values too.
        args.insert(args.end(), {"--params", params, "--leaf", leaf, "--set", "ROOT_BRANCHES=4"});
    }
    const auto run = RunProgram(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(dir.Names(), c.files);

    InProcessTree tree = Grow(params, leaf);
    // Grow has already built a tree without this value. Setting it does not touch that result,
    // hence the second build and the new pointer.
    if (c.roots_and_leaf) {
        const host::Parameter* branches = tolvo_test::TolvoDescription().FindByName("ROOT_BRANCHES");
        host::SetParameter(*tree.generator, branches->id, int32_t{4});
        tree.result = host::BuildGenerator(*tree.generator);
    }
    ASSERT_NE(tree.result, nullptr);
    // Wood is the first child and leaves the second. The files are expected to keep this order, as
    // meshes[0] and GetShapes()[0] are compared with the wood below.
    const auto* wood = dynamic_cast<const host::PolygonObject*>(tree.result->children()[0].get());
    const auto* leaves = dynamic_cast<const host::PolygonObject*>(tree.result->children()[1].get());
    const std::string path = dir.File(c.output);
    // Lower case sends "tree.GLB" to the glTF branch; otherwise it would fall through to the
    // comparison with a JSON dump.
    const std::string ext = host::AsciiLower(path.substr(path.rfind('.')));
    if (ext == ".glb" || ext == ".gltf") {
        const tinygltf::Model model = tolvo_test::LoadGltf(path);
        ASSERT_EQ(model.meshes.size(), 2u);
        size_t wood_triangles = 0;
        // A mesh may be split into several primitives, so their counts are added up. Three indices
        // make a triangle: 36 indices are 12 triangles.
        for (const auto& p : model.meshes[0].primitives)
            wood_triangles += model.accessors[static_cast<size_t>(p.indices)].count / 3;
        // Every triangle of the wood but those without area (the tips).
        EXPECT_EQ(wood_triangles, host::engine::CountTriangles(TrianglesWithArea(*wood)));
        // The leaves' count is checked through the summary only, unlike the wood's, which is also
        // compared with the in-process mesh.
        size_t leaf_triangles = 0;
        for (const auto& p : model.meshes[1].primitives)
            leaf_triangles += model.accessors[static_cast<size_t>(p.indices)].count / 3;
        ExpectSummaryCounts(run.out, *wood, *leaves, wood_triangles, leaf_triangles);
    } else if (ext == ".obj") {
        tinyobj::ObjReader reader;
        tinyobj::ObjReaderConfig config;
        // The reader splits quads into triangles by default, and the face counts could then no
        // longer be compared with the tree's polygons.
        config.triangulate = false;
        ASSERT_TRUE(reader.ParseFromFile(path, config)) << reader.Error();
        ASSERT_EQ(reader.GetShapes().size(), 2u);
        EXPECT_EQ(reader.GetShapes()[0].name, "Tolvo");
        EXPECT_EQ(reader.GetShapes()[1].name, kLeaves);
        // Every polygon with an area.
        auto with_area = [](const host::PolygonObject& mesh) {
            // A quad of which only one triangle has an area still counts as one face, so this
            // counts nonzero entries and not triangles.
            const auto masks = TrianglesWithArea(mesh);
            return static_cast<size_t>(std::count_if(masks.begin(), masks.end(), [](uint8_t m) { return m != 0; }));
        };
        EXPECT_EQ(reader.GetShapes()[0].mesh.num_face_vertices.size(), with_area(*wood));
        EXPECT_EQ(reader.GetShapes()[1].mesh.num_face_vertices.size(), with_area(*leaves));
        // A quad holds two triangles, a triangle one.
        auto triangles = [](const tinyobj::shape_t& shape) {
            size_t n = 0;
            for (const unsigned int corners : shape.mesh.num_face_vertices) n += corners - 2;
            return n;
        };
        ExpectSummaryCounts(run.out, *wood, *leaves, triangles(reader.GetShapes()[0]), triangles(reader.GetShapes()[1]));
        EXPECT_EQ(reader.GetMaterials().size(), 2u);
    } else {
        // The dump is exactly what this process's host holds for the same tree.
        EXPECT_EQ(tolvo_test::ReadText(path), host::io::SceneDumpText(tree.generator->container(), tree.result));
    }
}

// Each format runs on the default tree and again with roots and a custom leaf. The last argument
// turns the case name into part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, GrowFormat,
    // The default textures go beside a .gltf and an .obj; a leaf shape of its own gets no
    // default leaf.
    ::testing::Values(
        FormatCase{"default_glb", "tree.glb", {"tree.glb"}, false},
        FormatCase{"default_gltf",
                   "tree.gltf",
                   {"tree.bin", "tree.gltf", "tree_bark.png", "tree_bark_normal.png", "tree_leaf.png"},
                   false},
        FormatCase{
            "default_obj", "tree.obj", {"tree.mtl", "tree.obj", "tree_bark.png", "tree_bark_normal.png", "tree_leaf.png"}, false},
        FormatCase{"default_json", "tree.json", {"tree.json"}, false},
        FormatCase{"roots_and_leaf_glb", "tree.GLB", {"tree.GLB"}, true},
        FormatCase{"roots_and_leaf_gltf", "tree.gltf", {"tree.bin", "tree.gltf", "tree_bark.png", "tree_bark_normal.png"}, true},
        FormatCase{"roots_and_leaf_obj", "tree.obj", {"tree.mtl", "tree.obj", "tree_bark.png", "tree_bark_normal.png"}, true},
        FormatCase{"roots_and_leaf_json", "tree.json", {"tree.json"}, true}),
    [](const auto& test) { return test.param.name; });

TEST(Grow, JsonLeafGrowsLikeTheSameShapeInProcess)
{
    TempFolder dir;
    const std::string leaf = tolvo_test::IoFixture("leaf.json");
    const auto run =
        RunProgram({TolvoExecutable(), "grow", "--leaf", leaf, "--set", "LEAF_COUNT=2", "-o", dir.File("tree.json")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    InProcessTree tree = Grow("", leaf);
    // The counterpart of `--set LEAF_COUNT=2`. Grow has built once without it, so the tree is
    // built again before the dumps are compared as text.
    host::SetParameter(*tree.generator, tolvo_test::TolvoDescription().FindByName("LEAF_COUNT")->id, int32_t{2});
    tree.result = host::BuildGenerator(*tree.generator);
    ASSERT_NE(tree.result, nullptr);
    EXPECT_EQ(tolvo_test::ReadText(dir.File("tree.json")), host::io::SceneDumpText(tree.generator->container(), tree.result));
}

TEST(Grow, NullInParamsFileLetsTheBuildUseTheFallback)
{
    TempFolder dir;
    const std::string params = dir.Write("p.json", R"({"TREE_JITTER": null})");
    const auto run = RunProgram({TolvoExecutable(), "grow", "--params", params, "-o", dir.File("tree.json")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto dump = nlohmann::json::parse(tolvo_test::ReadText(dir.File("tree.json")));
    const int32_t jitter = tolvo_test::TolvoDescription().FindByName("TREE_JITTER")->id;
    // The dump keys the container by parameter id in decimal. A new object starts with an entry
    // for TREE_JITTER, so its absence shows that null removed it.
    EXPECT_FALSE(dump["container"].contains(std::to_string(jitter)));
    // Guards the check above, which an empty container would pass as well.
    EXPECT_TRUE(dump["container"].contains("1000"));
}

TEST(Grow, LaterSetWinsOverParamsFileAndEarlierSet)
{
    TempFolder dir;
    const std::string params = dir.Write("p.json", R"({"TREE_LEVELS": 2})");
    // Three values compete for TREE_LEVELS: 2 from the file, then 3, then 1 under a lower-case
    // name. Only the last may remain, as entry "1000" of the container.
    const auto run = RunProgram({TolvoExecutable(), "grow", "--params", params, "--set", "TREE_LEVELS=3", "--set",
                                 "tree_levels=1", "-o", dir.File("tree.json")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto dump = nlohmann::json::parse(tolvo_test::ReadText(dir.File("tree.json")));
    EXPECT_EQ(dump["container"]["1000"], 1);
}

// Every way of writing an angle, on the command line and in a parameters file, stores the same
// radians: degrees by default, as `tolvo params` shows them.
TEST(Grow, AnAngleInEveryFormStoresTheSameRadians)
{
    TempFolder dir;
    const std::vector<std::vector<std::string>> forms{
        {"--set", "TREE_BRANCH_ANGLE=30"},
        {"--set", "TREE_BRANCH_ANGLE=30deg"},
        {"--set", "tree_branch_angle=30\u00B0"},
        {"--set", "TREE_BRANCH_ANGLE=0.5235987755982988rad"},
        {"--params", dir.Write("number.json", R"({"TREE_BRANCH_ANGLE": 30})")},
        {"--params", dir.Write("sign.json", "{\"TREE_BRANCH_ANGLE\": \"30\u00B0\"}")},
        {"--params", dir.Write("radians.json", R"({"TREE_BRANCH_ANGLE": "0.5235987755982988rad"})")},
    };
    // 30 degrees are 0.5235987755982988 radians. The value is rounded to TvReal and widened again
    // because the comparison below is exact: where TvReal is narrower than double, the unrounded
    // product would not equal what the container stores.
    const double stored = static_cast<double>(static_cast<TvReal>(30 * (3.14159265358979323846 / 180)));
    std::string first;
    for (size_t k = 0; k < forms.size(); ++k) {
        std::vector<std::string> args{TolvoExecutable(), "grow", "--set", "TREE_LEVELS=2"};
        args.insert(args.end(), forms[k].begin(), forms[k].end());
        const std::string out = dir.File("tree" + std::to_string(k) + ".json");
        args.insert(args.end(), {"-o", out});
        const auto run = RunProgram(args);
        ASSERT_EQ(run.exit_code, 0) << forms[k].back() << ": " << run.err;
        const std::string dump = tolvo_test::ReadText(out);
        EXPECT_EQ(nlohmann::json::parse(dump)["container"]["1003"].get<double>(), stored) << forms[k].back();
        // The complete dump of the first form is the standard for the others, so a form that
        // stored the right angle but disturbed another entry or the mesh would still fail.
        if (k == 0) first = dump;
        else EXPECT_EQ(dump, first) << forms[k].back();
    }
}

// One --set takes several NAME=VALUE after it, as its help says; --set may be repeated too.
TEST(Grow, OneSetTakesSeveralValuesAndLaterOnesWin)
{
    TempFolder dir;
    // The first `--set` takes words until the next flag, here three of them. TREE_LEVELS is given
    // twice among them, as 3 and then as 2 in lower case, and must end as 2.
    const auto run = RunProgram({TolvoExecutable(), "grow", "--set", "TREE_LEVELS=3", "TREE_SIDES=5", "tree_levels=2", "--set",
                                 "LEAF_COUNT=2", "-o", dir.File("tree.json")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto dump = nlohmann::json::parse(tolvo_test::ReadText(dir.File("tree.json")));
    EXPECT_EQ(dump["container"]["1000"], 2);
    EXPECT_EQ(dump["container"]["1010"], 5);
    EXPECT_EQ(dump["container"]["1028"], 2);
    // A word after --set that is no NAME=VALUE (a forgotten -o, say) is named.
    const auto stray = RunProgram({TolvoExecutable(), "grow", "--set", "TREE_LEVELS=3", "tree.glb"}, dir.path().string());
    // `--set` swallows "tree.glb" as one more value. Exit code 2 marks this as a mistake in the
    // command line, while a run that fails later exits with 1.
    EXPECT_EQ(stray.exit_code, 2);
    EXPECT_NE(stray.err.find("--set takes NAME=VALUE, not 'tree.glb'"), std::string::npos) << stray.err;
}

// --save-params writes the parameters by name, angles in degrees, and --params grows the same
// tree from them: values from a file and from --set in every form, and a removed entry (null),
// whose fallback the second build takes again.
TEST(Grow, SavedParametersGrowTheSameTreeAgain)
{
    TempFolder dir;
    const std::string params =
        dir.Write("p.json", R"({"TREE_LEVELS": 3, "TREE_JITTER": null, "LEAF_SEGMENTS": 2, "TREE_BRANCH_ANGLE": 33.3})");
    const std::string leaf = tolvo_test::IoFixture("leaf.obj");
    // The leaf shape is an input of its own, so it is passed to both runs; only the parameters
    // travel through the saved file.
    const auto first = RunProgram({TolvoExecutable(), "grow", "--params", params, "--set", "LEAF_COUNT=3",
                                   "TREE_BEND_X=0.123456rad", "LEAF_ANGLE=-12.5\u00B0", "--leaf", leaf, "--save-params",
                                   dir.File("saved.json"), "-o", dir.File("first.json")});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.out.find("Saved the parameters to " + dir.File("saved.json") + "\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Wrote " + dir.File("first.json") + "\n"), std::string::npos) << first.out;

    const auto saved = nlohmann::json::parse(tolvo_test::ReadText(dir.File("saved.json")));
    EXPECT_EQ(saved["TREE_LEVELS"], 3);
    // Exact on purpose: the angle was stored as about 0.5812 radians and must come back as 33.3,
    // not as a neighbour with a long tail of digits.
    EXPECT_EQ(saved["TREE_BRANCH_ANGLE"], 33.3);
    EXPECT_EQ(saved["LEAF_ANGLE"], -12.5);
    // The removal has to be written out as null. If the name were merely missing, the second run
    // would keep the value a new object starts with and not use the fallback.
    EXPECT_TRUE(saved["TREE_JITTER"].is_null());
    EXPECT_FALSE(saved.contains("TREE_VERSION")) << "read-only parameters are the object's to write";

    const auto second = RunProgram(
        {TolvoExecutable(), "grow", "--params", dir.File("saved.json"), "--leaf", leaf, "-o", dir.File("second.json")});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    // The dumps include the container, so each parameter must survive the trip exactly.
    // TREE_BEND_X is the hard one: 0.123456 radians are saved as about 7.0735 degrees and have to
    // turn into the same stored radians again.
    EXPECT_EQ(tolvo_test::ReadText(dir.File("second.json")), tolvo_test::ReadText(dir.File("first.json")));
}

TEST(Grow, BothSwitchesOffWritesAnEmptyHierarchy)
{
    TempFolder dir;
    const auto run = RunProgram(
        {TolvoExecutable(), "grow", "--set", "TREE_SHOW_WOOD=off", "--set", "TREE_SHOW_LEAVES=off", "-o", dir.File("tree.glb")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // With nothing to count, the summary names the switch that hid the wood. The run still
    // succeeds and writes a file that loads, only without meshes.
    EXPECT_NE(run.out.find("wood \"Tolvo\": not in the result (TREE_SHOW_WOOD is off)"), std::string::npos) << run.out;
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    EXPECT_TRUE(model.meshes.empty());
}

TEST(Cli, VersionNamesTheProjectAndTheEdition)
{
    // Alone, the flag is answered before the commands are set up; with more arguments, by the
    // flag parser: the same answer either way.
    const std::vector<std::vector<std::string>> cases = {{"--version"}, {"--version", "grow"}, {"--version", "--version"}};
    for (const auto& arguments : cases) {
        std::vector<std::string> command{TolvoExecutable()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto run = RunProgram(command);
        EXPECT_EQ(run.exit_code, 0) << arguments.size();
        // Compared as a whole, so the case with "grow" after the flag also proves that no summary
        // of a grown tree follows the version line. The edition is fixed when the tests are
        // compiled: 120 expects "1.20", any other value "2.00".
        EXPECT_EQ(run.out, std::string("tolvo 2.0.0, edition ") + (TOLVO_EDITION == 120 ? "1.20" : "2.00") + "\n")
            << arguments.size();
        EXPECT_EQ(run.err, "") << arguments.size();
    }
}

TEST(Cli, HelpListsTheCommandsAndTheFlags)
{
    const auto top = RunProgram({TolvoExecutable(), "--help"});
    EXPECT_EQ(top.exit_code, 0);
    EXPECT_NE(top.out.find("grow"), std::string::npos);
    EXPECT_NE(top.out.find("params"), std::string::npos);
    const auto grow = RunProgram({TolvoExecutable(), "grow", "--help"});
    EXPECT_EQ(grow.exit_code, 0);
    // A plain search is enough to tell `--scene` from `--save-scene`, and `--params` from a
    // `--save-params`: the longer names have one hyphend before the shared word, not two. EXPECT
    // lets the loop go on and report each flag that is absent.
    for (const char* flag : {"--params", "--set", "--leaf", "--scene", "--save-scene", "--plugins", "-o"})
        EXPECT_NE(grow.out.find(flag), std::string::npos) << flag;
}

} // namespace
