// Bad input to `tolvo grow`: a clear message on stderr, exit code 2 for a wrong request and 1
// for a failed file or build, and no output file left behind (an existing one kept as it was).
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <limits>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"
#include "Otolvo.h"
#include "tests/support/SceneFixture.h"
#include "host/model/Node.h"
#include "host/scene/SceneFile.h"

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// One row of the table: a command line, the exit code it must end with and the text that must
// appear in its stderr. The message is searched for as a part, so a row can give just the piece
// that matters to it.
struct BadCase {
    const char* name;
    std::vector<std::string> args; // after "tolvo"; {dir} stands for the test's folder
    int exit_code;
    std::string message; // a part of stderr; {dir} as above

    // GoogleTest prints a parameter through this operator when a case fails; without it the report
    // would show the raw bytes of the struct.
    friend std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.name; }
};

// The search starts from the front after each replacement until no {dir} is left, and 5 is the
// length of that marker. With the folder /tmp/a, "{dir}/missing/tree.glb" becomes
// "/tmp/a/missing/tree.glb". The folder's own path must not contain the marker, or the loop would
// not end.
std::string Expand(std::string text, const TempFolder& dir)
{
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.path().string());
    return text;
}

// The fixture has no state of its own; the test body makes a new folder for each row, so rows can
// run in any order.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// Every row gets the same set of input files, whether it uses them or not, and picks one by name
// in its arguments. The program runs inside that folder, and the folder's listing before and after
// the run shows whether anything was left there.
TEST_P(BadInput, SaysWhatIsWrongAndLeavesNoOutput)
{
    const BadCase& c = GetParam();
    TempFolder dir;
    // The colon after LEAF_COUNT is left out on purpose. On the third line the name with its
    // quotes fills columns 3 to 14, so the 2 that cannot follow it stands in column 16, which
    // gives the 3:16 of the expected message.
    dir.Write("params_broken.json", "{\n  \"TREE_LEVELS\": 3,\n  \"LEAF_COUNT\" 2\n}\n");
    dir.Write("params_unknown.json", R"({"TREE_LEVLES": 3})");
    // The bad face is the fourth line, which is the line number the expected message names.
    dir.Write("leaf_broken.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 x\n");
    // The object itself is the first level of nesting, and the text before the brackets takes 16
    // columns. Level 257 is therefore the 256th bracket, in column 16 + 256 = 272. The leaf file
    // below has nothing before its brackets, so there level 257 is in column 257. Changing the
    // text in front of the brackets changes the expected column.
    dir.Write("params_deep.json", "{\"TREE_LEVELS\": " + std::string(50000, '[') + std::string(50000, ']') + "}");
    dir.Write("leaf_deep.json", std::string(100000, '[') + std::string(100000, ']'));
    // Within a float, but the grown leaves are not.
    dir.Write("leaf_vast.json",
              R"({"points": [[0, 0, 0], [3e38, 0, 0], [3e38, 3e38, 0], [0, 3e38, 0]], "polygons": [[0, 1, 2, 3]]})");
    // Most rows ask for tree.glb as their output, so a run that opened it for writing too early
    // would destroy this text, which is compared at the end.
    dir.Write("tree.glb", "the file from before");
    // One byte over the limit of a parameters or leaf file, without a byte on the disk.
    for (const char* name : {"params_huge.json", "leaf_huge.obj"}) {
        // The file has to exist before resize_file can extend it.
        dir.Write(name, "");
        // 256 shifted left by 20 is 268435456, the limit the messages quote; one byte more is the
        // smallest size that must be refused.
        std::filesystem::resize_file(dir.path() / name, (uintmax_t{256} << 20) + 1);
    }

    std::vector<std::string> args{TolvoExecutable()};
    for (const std::string& a : c.args) args.push_back(Expand(a, dir));
    // The listing is taken after the inputs are written, so a difference later can come only from
    // the run.
    const auto before = dir.Names();
    // The folder is also the working directory, which is why the rows can use bare names such as
    // tree.glb.
    const auto run = RunProgram(args, dir.path().string());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE(run.err.find(Expand(c.message, dir)), std::string::npos) << run.err;
    // Searching backwards from position 0 can match only at the very start, so this asks that
    // stderr begins with the program's name rather than merely contains it.
    EXPECT_EQ(run.err.rfind("tolvo: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // Equal names show that no file was added or removed, but not that tree.glb kept its content;
    // the next check covers that.
    EXPECT_EQ(dir.Names(), before) << "an output file was left behind";
    EXPECT_EQ(tolvo_test::ReadText(dir.File("tree.glb")), "the file from before");
}

// Where a row tests a range, it goes just past the end: 65 sides where 64 is the most, 181 degrees
// where 180 is. Files that are missing, malformed or too large give 1, while arguments that are
// wrong in themselves give 2. The function at the end turns each row's name into the name of its
// test, so the names must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadInput,
    ::testing::Values(
        BadCase{"unknown_parameter",
                {"grow", "--set", "TREE_LEVLES=5", "-o", "tree.glb"},
                2,
                "unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?"},
        BadCase{"wrong_type", {"grow", "--set", "TREE_LEVELS=tall", "-o", "tree.glb"}, 2, "TREE_LEVELS takes a whole number"},
        BadCase{"out_of_range",
                {"grow", "--set", "TREE_SIDES=65", "-o", "tree.glb"},
                2,
                "TREE_SIDES takes a value from 3 to 64, not 65"},
        BadCase{"angle_out_of_range",
                {"grow", "--set", "TREE_BRANCH_ANGLE=181deg", "-o", "tree.glb"},
                2,
                "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 181\u00B0"},
        BadCase{"read_only",
                {"grow", "--set", "TREE_BBOX_MIN=0,0,0", "-o", "tree.glb"},
                2,
                "TREE_BBOX_MIN is written by the object itself and cannot be set"},
        BadCase{"set_without_value",
                {"grow", "--set", "TREE_LEVELS", "-o", "tree.glb"},
                2,
                "--set takes NAME=VALUE, not 'TREE_LEVELS'"},
        BadCase{"unknown_parameter_in_file",
                {"grow", "--params", "params_unknown.json", "-o", "tree.glb"},
                2,
                "params_unknown.json: unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?"},
        BadCase{"malformed_params",
                {"grow", "--params", "params_broken.json", "-o", "tree.glb"},
                1,
                "params_broken.json:3:16: syntax error"},
        BadCase{"missing_params", {"grow", "--params", "nothing.json", "-o", "tree.glb"}, 1, "nothing.json: no such file"},
        BadCase{"malformed_leaf",
                {"grow", "--leaf", "leaf_broken.obj", "-o", "tree.glb"},
                1,
                "leaf_broken.obj:4: 'x' is no face vertex"},
        BadCase{"missing_leaf", {"grow", "--leaf", "nothing.obj", "-o", "tree.glb"}, 1, "nothing.obj: no such file"},
        BadCase{
            "params_from_a_device", {"grow", "--params", "/dev/zero", "-o", "tree.glb"}, 1, "/dev/zero: is not a regular file"},
        BadCase{"params_over_the_size_limit",
                {"grow", "--params", "params_huge.json", "-o", "tree.glb"},
                1,
                "params_huge.json: is larger than 268435456 bytes"},
        BadCase{"leaf_over_the_size_limit",
                {"grow", "--leaf", "leaf_huge.obj", "-o", "tree.glb"},
                1,
                "leaf_huge.obj: is larger than 268435456 bytes"},
        BadCase{"params_nested_too_deep",
                {"grow", "--params", "params_deep.json", "-o", "tree.glb"},
                1,
                "params_deep.json:1:272: arrays and objects nest more than 256 deep here"},
        BadCase{"leaf_nested_too_deep",
                {"grow", "--leaf", "leaf_deep.json", "-o", "tree.glb"},
                1,
                "leaf_deep.json:1:257: arrays and objects nest more than 256 deep here"},
        BadCase{
            "angle_of_1e308_degrees", {"grow", "--set", "TREE_BRANCH_ANGLE=1e308deg", "-o", "tree.glb"}, 2, "not 1e+308\u00B0"},
        BadCase{"leaves_beyond_a_float_to_glb",
                {"grow", "--leaf", "leaf_vast.json", "-o", "tree.glb"},
                1,
                "the tree cannot be exported: in \"Bl\xC3\xA4tter\", point "},
        BadCase{"leaves_beyond_a_float_to_obj",
                {"grow", "--leaf", "leaf_vast.json", "-o", "tree.obj"},
                1,
                "the tree cannot be exported: in \"Bl\xC3\xA4tter\""},
        // A large tree is measured and checked at once.
        BadCase{"leaves_beyond_a_float_of_a_large_tree",
                {"grow", "--leaf", "leaf_vast.json", "--set", "TREE_LEVELS=6", "--set", "TREE_SEGMENTS=6", "--set",
                 "TREE_BRANCHES=5", "--set", "LEAF_COUNT=4", "-q", "-o", "tree.glb"},
                1,
                "the tree cannot be exported: in \"Bl\xC3\xA4tter\""},
        BadCase{"leaf_of_unknown_kind",
                {"grow", "--leaf", "leaf.png", "-o", "tree.glb"},
                2,
                "--leaf takes an .obj or a .json file, not 'leaf.png'"},
        BadCase{"unwritable_output",
                {"grow", "-o", "{dir}/missing/tree.glb"},
                1,
                "cannot write {dir}/missing/tree.glb: the folder {dir}/missing does not exist"},
        BadCase{"unwritable_gltf_pair", {"grow", "-o", "missing/tree.gltf"}, 1, "the folder {dir}/missing does not exist"},
        BadCase{"output_of_unknown_kind", {"grow", "-o", "tree.fbx"}, 2, "give -o a file ending in .glb, .gltf, .obj or .json"},
        BadCase{"no_output", {"grow", "--set", "TREE_LEVELS=2"}, 2, "grow needs an output file"},
        BadCase{"save_params_not_json",
                {"grow", "--save-params", "tree.txt", "-o", "tree.glb"},
                2,
                "--save-params writes a parameters file in JSON: give it a name ending in .json, not 'tree.txt'"},
        BadCase{"save_params_of_a_failed_build",
                {"grow", "--set", "LEAF_COUNT=0", "--save-params", "p.json", "-o", "tree.glb"},
                1,
                "LEAF_COUNT is 0"},
        BadCase{"save_params_unwritable",
                {"grow", "--save-params", "missing/p.json", "-o", "tree.glb"},
                1,
                "cannot save the parameters to missing/p.json"},
        BadCase{"unknown_flag", {"grow", "--colour", "red", "-o", "tree.glb"}, 2, "--colour"},
        BadCase{"no_command", {}, 2, "Run 'tolvo --help'"},
        BadCase{"no_leaves",
                {"grow", "--set", "LEAF_COUNT=0", "-o", "tree.glb"},
                1,
                "the generator made no geometry: LEAF_COUNT is 0, and a tree without leaves makes nothing. For a bare "
                "tree, keep LEAF_COUNT at 1 or more and set TREE_SHOW_LEAVES=off"},
        BadCase{"no_levels",
                {"grow", "--set", "TREE_LEVELS=0", "-o", "tree.glb"},
                1,
                "the generator made no geometry: TREE_LEVELS is 0: the tree has no segment to grow"},
        BadCase{"no_depth",
                {"grow", "--set", "TREE_MAX_DEPTH=0", "-o", "tree.glb"},
                1,
                "the generator made no geometry: TREE_MAX_DEPTH is 0 while TREE_CONTINUOUS is on"},
        BadCase{"missing_plugin_folder",
                {"grow", "--plugins", "{dir}/no-plugins", "-o", "tree.glb"},
                1,
                "{dir}/no-plugins: no such plug-in folder"},
        BadCase{"folder_without_plugin", {"grow", "--plugins", "{dir}", "-o", "tree.glb"}, 1, "holds no plug-in library"}),
    [](const auto& test) { return test.param.name; });

// The request is some 670,000 times over the bound on points, so it can be refused only by working
// out the size beforehand, not by building until it fails. The expected text holds exact figures:
// a change to how the generator counts points or polygons, or to the bounds, means new numbers
// here.
TEST(BadInputBuild, TreeOverTheSizeLimitSaysWhyNothingCameBack)
{
    TempFolder dir;
    const auto run =
        RunProgram({TolvoExecutable(), "grow", "--set", "TREE_LEVELS=12", "--set", "TREE_BRANCHES=8", "--set",
                    "TREE_MAX_DEPTH=12", "--set", "LEAF_SEGMENTS=16", "--set", "LEAF_COUNT=50", "-o", dir.File("tree.glb")});
    EXPECT_EQ(run.exit_code, 1) << run.out;
    // The bounds, how far over them the request is, and what alone brings it back within.
    EXPECT_NE(run.err.find("the generator made no geometry: the tree is larger than the generator builds. A build holds at "
                           "most 33,554,432 points and as many polygons, wood and leaves together"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("these parameters ask for about 22,606,709,260,940 points and 5,945,877,539,385 polygons"),
              std::string::npos)
        << run.err;
    // Each suggestion changes one parameter and leaves the others as requested, and the value in
    // use is shown beside it.
    EXPECT_NE(
        run.err.find(
            "Each of these alone brings it within: TREE_LEVELS=5 (now 12), TREE_MAX_DEPTH=3 (now 12), TREE_BRANCHES=1 (now 8)."),
        std::string::npos)
        << run.err;
    // Nothing was written into the folder beforehand, so any name in it would come from the failed
    // run.
    EXPECT_TRUE(dir.Names().empty());
}

// What the message for a tree without leaves suggests does grow the bare tree.
TEST(BadInputBuild, TheSuggestionForABareTreeGrowsOne)
{
    TempFolder dir;
    // LEAF_COUNT is not set here, as the advice is to keep the leaves in the build and only hide
    // them.
    const auto run = RunProgram({TolvoExecutable(), "grow", "--set", "TREE_SHOW_LEAVES=off", "-o", dir.File("tree.glb")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The report has to say why the leaves are absent, so that a bare tree asked for is not
    // mistaken for a failure.
    EXPECT_NE(run.out.find("leaves \"Bl\xC3\xA4tter\": not in the result (TREE_SHOW_LEAVES is off)"), std::string::npos)
        << run.out;
    // Only the start of the wood line is compared, which leaves its figures free to change with
    // the generator.
    EXPECT_NE(run.out.find("wood \"Tolvo\": "), std::string::npos) << run.out;
}

// Two separate runs share one folder: the first reads a file that is no scene, the second saves a
// scene into a folder that does not exist. Both are also asked for tree.glb.
TEST(SceneFlags, ABrokenSceneOrAnUnwritableSavePlaceFailsAndWritesNothing)
{
    TempFolder dir;
    dir.Write("scene.tvs", "not a scene");
    const auto load = RunProgram({TolvoExecutable(), "grow", "--scene", dir.File("scene.tvs"), "-o", dir.File("tree.glb")});
    EXPECT_EQ(load.exit_code, 1);
    EXPECT_NE(load.err.find("scene.tvs"), std::string::npos) << load.err;
    const auto save =
        RunProgram({TolvoExecutable(), "grow", "--save-scene", dir.File("missing/tree.tvs"), "-o", dir.File("tree.glb")});
    EXPECT_EQ(save.exit_code, 1);
    EXPECT_NE(save.err.find("tree.tvs"), std::string::npos) << save.err;
    // One check after both runs is enough, since a file left by either would still be there. For
    // the second run it also means that a scene which cannot be saved must not leave the tree's
    // file behind.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.tvs"});
}

// The levels and the leaf are given to the first run only, so the second can know them only from
// the scene. If saving or loading lost either of them, the two dumps would differ.
TEST(SceneFlags, SavedSceneGrowsTheSameTreeAgain)
{
    TempFolder dir;
    const auto save =
        RunProgram({TolvoExecutable(), "grow", "--set", "TREE_LEVELS=3", "--leaf", tolvo_test::IoFixture("leaf.obj"),
                    "--save-scene", dir.File("tree.tvs"), "-o", dir.File("first.json")});
    ASSERT_EQ(save.exit_code, 0) << save.err;
    const auto load = RunProgram({TolvoExecutable(), "grow", "--scene", dir.File("tree.tvs"), "-o", dir.File("second.json")});
    ASSERT_EQ(load.exit_code, 0) << load.err;
    // The whole text is compared, so a difference in the stored parameters counts as much as one
    // in the grown points.
    EXPECT_EQ(tolvo_test::ReadText(dir.File("first.json")), tolvo_test::ReadText(dir.File("second.json")));
}

// A scene's leaf shape was never checked as a leaf file is: indices past its points (which the
// build refused without a word, blamed on the size limit) and texture coordinates that are no
// numbers (which made an invalid glTF) are named with the scene and the shape.
TEST(SceneFlags, LeafShapeTheExportCannotHoldIsNamed)
{
    // Each entry damages a sound leaf shape in a single way and gives the message that must
    // follow.
    struct Harm {
        const char* name;
        std::function<void(host::PolygonObject&)> apply;
        std::string message;
    };
    // Polygons and points are counted from 0 in the code and in the messages. With 5 points the
    // last valid index is 4, so 99 is far outside, and data()[1] is the one the message calls
    // polygon 1. The fixture's leaf must therefore have at least two polygons.
    const std::vector<Harm> harms{
        {"index_past_the_points", [](host::PolygonObject& leaf) { leaf.polygons().data()[1].c = 99; },
         "the leaf shape \"Blatt\" cannot be used: polygon 1 names point 99, but the shape has 5 points (counted from 0)"},
        {"nan_texture_coordinate",
         [](host::PolygonObject& leaf) {
             // The fixture's leaf must carry a UVW tag; the pointer is used without a test for
             // null.
             auto* uvw = dynamic_cast<host::UVWTag*>(leaf.FindTag(TV_TYPE_UVW_TAG));
             uvw->quads().data()[0].b.x = std::numeric_limits<TvReal>::quiet_NaN();
         },
         "the leaf shape \"Blatt\" cannot be used: the texture coordinates of polygon 0 are no finite numbers"},
    };
    for (const Harm& harm : harms) {
        SCOPED_TRACE(harm.name);
        // The folder and the document are made anew for each entry, so one kind of damage cannot
        // hide behind another.
        TempFolder dir;
        auto document = tolvo_test::FixtureScene();
        // The leaf shape has to be the first child of the scene's first object. The cast is to a
        // reference, so a fixture arranged differently throws and fails the test instead of
        // damaging the wrong object.
        auto& leaf = dynamic_cast<host::PolygonObject&>(*document->objects().front()->first_child());
        harm.apply(leaf);
        std::string error;
        // Saving must accept the damaged shape, because it is the later run that has to notice it.
        // A refusal here would end the test before the program starts.
        ASSERT_TRUE(host::SaveScene(*document, dir.File("bad.tvscene"), &error)) << error;
        const auto run = RunProgram({TolvoExecutable(), "grow", "--scene", dir.File("bad.tvscene"), "-o", dir.File("tree.glb")});
        EXPECT_EQ(run.exit_code, 1);
        // The full path of the scene comes first in the message, then the shape and the fault.
        EXPECT_NE(run.err.find(dir.File("bad.tvscene") + ": " + harm.message), std::string::npos) << run.err;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"bad.tvscene"});
    }
}

// A segment count below the description's range reaches the build only from a scene; the
// build then grows nothing, and the message names the count rather than the size limit.
TEST(SceneFlags, NoTreeSegmentsIsNamedAsTheReason)
{
    // The second value shows that the number is echoed as it was stored, sign included.
    for (const int32_t segments : {0, -3}) {
        SCOPED_TRACE(segments);
        TempFolder dir;
        auto document = tolvo_test::FixtureScene();
        document->objects().front()->container().Set(Otolvo::TREE_SEGMENTS, segments);
        std::string error;
        ASSERT_TRUE(host::SaveScene(*document, dir.File("flat.tvscene"), &error)) << error;
        const auto run = RunProgram({TolvoExecutable(), "grow", "--scene", dir.File("flat.tvscene"), "-o", dir.File("tree.glb")});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("the generator made no geometry: TREE_SEGMENTS is " + std::to_string(segments) +
                               ": the tree has no segment to grow"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"flat.tvscene"});
    }
}

// A flag's value of a hundred kilobytes (about the most one argument may hold) is refused and
// echoed cut short, whichever part of the command line refuses it.
TEST(BadInputEcho, LongFlagValuesAreEchoedShort)
{
    const std::string huge(100000, 'A');
    // The long text takes different places in turn: a flag's value, the flag's own name, a
    // parameter's name and a parameter's value.
    const std::vector<std::vector<std::string>> requests{
        {"grow", "--units", huge, "-o", "tree.glb"},
        {"grow", "--height", huge + "m", "-o", "tree.glb"},
        {"grow", "--preset", huge, "-o", "tree.glb"},
        {"grow", "--seed", huge, "-o", "tree.glb"},
        {"grow", "--" + huge, "-o", "tree.glb"},
        {"grow", "--set", huge + "=1", "-o", "tree.glb"},
        {"grow", "--set", "TREE_LEVELS=" + huge, "-o", "tree.glb"},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request[1]);
        TempFolder dir;
        std::vector<std::string> args{TolvoExecutable()};
        args.insert(args.end(), request.begin(), request.end());
        const auto run = RunProgram(args, dir.path().string());
        // A failure prints only the first 400 bytes, so that a message which was not shortened
        // does not flood the test log.
        EXPECT_EQ(run.exit_code, 2) << run.err.substr(0, 400);
        // The input alone is 100000 bytes, so a size below 1000 is possible only if the text was
        // cut.
        EXPECT_LT(run.err.size(), 1000u) << run.err.substr(0, 400);
        // The ellipsis followed by a bracket is the mark of a cut text, so a message that just
        // drops the value does not pass.
        EXPECT_NE(run.err.find("\u2026 ("), std::string::npos) << run.err.substr(0, 400);
        EXPECT_TRUE(dir.Names().empty());
    }
}

// A file whose read stops short of its size (a file of /sys says 4096 bytes and holds a few)
// or fails part of the way (/proc/self/mem at its first byte) is an error, never taken whole.
TEST(BadInputRead, ReadThatEndsShortOrFailsIsAnError)
{
    struct ShortRead {
        const char* file;
        std::string message;
    };
    const std::vector<ShortRead> reads{
        {"/sys/devices/system/cpu/online", "was cut short while it was read"},
        {"/proc/self/mem", "cannot be read to its end"},
    };
    for (const ShortRead& read : reads) {
        SCOPED_TRACE(read.file);
        std::error_code ec;
        // The overload with an error code gives false for a missing file instead of throwing.
        // Where neither file exists, the test passes without having run the program.
        if (!std::filesystem::is_regular_file(read.file, ec)) continue; // not on this system
        TempFolder dir;
        // --leaf goes by the ending of the name, and these system files have none that it takes,
        // so the leaf case reaches them through a link called leaf.obj.
        std::filesystem::create_symlink(read.file, dir.path() / "leaf.obj");
        for (const char* flag : {"--params", "--leaf", "--scene"}) {
            SCOPED_TRACE(flag);
            // The message must name the path as it was given, which for --leaf is the link and not
            // its target. The flag is made a string first because comparing two char pointers
            // would compare addresses.
            const std::string file = std::string(flag) == "--leaf" ? dir.File("leaf.obj") : std::string(read.file);
            const auto run = RunProgram({TolvoExecutable(), "grow", flag, file, "-o", dir.File("tree.glb")});
            EXPECT_EQ(run.exit_code, 1) << run.err;
            EXPECT_NE(run.err.find(file + ": " + read.message), std::string::npos) << run.err;
            // The link is there for all three flags, so it is the one name expected even where the
            // flag does not use it.
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"leaf.obj"});
        }
    }
}

// Under a limit on its memory (ulimit -v), a run with a large leaf shape either grows the
// whole tree or fails with a message that says memory ran out and leaves no file: never a
// shape read in part, never an end by a signal (a lack of memory met in a destructor ended
// the process). The limits run from far too little to plenty.
TEST(BadInputMemory, LimitedMemoryGrowsTheWholeTreeOrSaysWhy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#else
    TempFolder dir;
    // Large enough for the leaf's own data to matter under the limits tried below.
    constexpr int kQuads = 100000;
    std::string json = "{\"points\": [", obj;
    // Each quad brings four points of its own, 400000 in all, and its upper edge lies at the
    // height where the next quad begins. A step of 0.00001 still shows in the six decimals that
    // to_string writes.
    for (int i = 0; i < kQuads; ++i) {
        const std::string y = std::to_string(i * 1e-5), y1 = std::to_string((i + 1) * 1e-5);
        json += std::string(i == 0 ? "" : ", ") + "[0, " + y + ", 0], [0.1, " + y + ", 0], [0.1, " + y1 + ", 0.001], [0, " + y1 +
                ", 0.001]";
        obj += "v 0 " + y + " 0\nv 0.1 " + y + " 0\nv 0.1 " + y1 + " 0.001\nv 0 " + y1 + " 0.001\n";
    }
    json += "], \"polygons\": [";
    for (int i = 0; i < kQuads; ++i) {
        json += std::string(i == 0 ? "" : ", ") + "[" + std::to_string(4 * i) + ", " + std::to_string(4 * i + 1) + ", " +
                std::to_string(4 * i + 2) + ", " + std::to_string(4 * i + 3) + "]";
        // JSON indices count from 0 and OBJ indices from 1: the second quad is 4, 5, 6, 7 in the
        // first file and 5, 6, 7, 8 in the second.
        const int b = 4 * i + 1;
        obj += "f " + std::to_string(b) + " " + std::to_string(b + 1) + " " + std::to_string(b + 2) + " " +
               std::to_string(b + 3) + "\n";
    }
    dir.Write("leaf.json", json + "]}\n");
    dir.Write("leaf.obj", obj);
    // The counts are those of a single complete leaf, so a shape of which only a part was read
    // cannot match.
    const std::string whole =
        "leaves \"Bl\xC3\xA4tter\": " + std::to_string(4 * kQuads) + " points, " + std::to_string(kQuads) + " polygons";
    for (const char* leaf : {"leaf.json", "leaf.obj"}) {
        SCOPED_TRACE(leaf);
        int failed = 0, grown = 0;
        // The limit is in KiB and grows by a factor, not a fixed step, to cover a wide range in
        // few runs: 24576, 34406 and so on, 14 limits that end a little under 2 GiB.
        for (double kib = 24 * 1024; kib < 2.0 * 1024 * 1024; kib *= 1.4) {
            const std::string limit = std::to_string(static_cast<long>(kib));
            SCOPED_TRACE("ulimit -v " + limit);
            // The shell sets the limit on itself and exec then replaces it with the program, which
            // inherits the limit and reports its own exit code. The program's path is passed as
            // $0, in quotes, so that spaces in it do no harm.
            const auto run = RunProgram(
                {"sh", "-c", "ulimit -v " + limit + " && exec \"$0\" grow --set TREE_LEVELS=1 --leaf " + leaf + " -o tree.glb",
                 TolvoExecutable()},
                dir.path().string());
            // Any other way to end, a signal included, stops the test here.
            ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.exit_code << ": " << run.err;
            if (run.exit_code == 0) {
                ++grown;
                EXPECT_NE(run.out.find(whole), std::string::npos) << run.out;
                // Removed so that the check of the folder below is the same for both outcomes and
                // the next run starts without an old tree.
                std::filesystem::remove(dir.path() / "tree.glb");
            } else {
                ++failed;
                EXPECT_EQ(run.err.rfind("tolvo: ", 0), 0u) << run.err;
                EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
            }
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"leaf.json", "leaf.obj"}));
        }
        // Both outcomes must have occurred, or the limits tried did not reach across the point
        // where memory becomes enough. If the program's needs change much, the range of the loop
        // has to follow.
        EXPECT_GT(failed, 0);
        EXPECT_GT(grown, 0);
    }
#endif
}

} // namespace
