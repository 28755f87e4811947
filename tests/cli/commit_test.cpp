// The files of one `tolvo grow` run change together at its very end, or not at all: a failure
// anywhere (the standard output included) leaves every old file as it was, and two outputs of
// one run may not name the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using tolvo_test::ReadText;
using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// A run whose standard output fails (a full disk, a closed pipe) exits 1 before any file
// changed: the output and the saved scene.
TEST(Commit, FailedStandardOutputChangesNoFile)
{
    TempFolder dir;
    dir.Write("tree.json", "old tree");
    dir.Write("tree.tvscene", "old scene");
    const auto run = RunProgram({"sh", "-c", "\"$0\" grow -o tree.json --save-scene tree.tvscene > /dev/full", TolvoExecutable()},
                                dir.path().string());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("cannot write to the standard output: no file was written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(dir.File("tree.json")), "old tree");
    EXPECT_EQ(ReadText(dir.File("tree.tvscene")), "old scene");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"tree.json", "tree.tvscene"}));
}

// The .gltf cannot be replaced (it is immutable): neither its .bin nor the scene saved in the
// same run changes.
TEST(Commit, OutputThatCannotBeReplacedKeepsTheSceneAndTheBufferAsTheyWere)
{
    TempFolder dir;
    dir.Write("tree.gltf", "old json");
    dir.Write("tree.bin", "old bytes");
    dir.Write("tree.tvscene", "old scene");
    if (RunProgram({"chattr", "+i", dir.File("tree.gltf")}).exit_code != 0) GTEST_SKIP() << "chattr +i is not possible here";
    const auto run =
        RunProgram({TolvoExecutable(), "grow", "-o", "tree.gltf", "--save-scene", "tree.tvscene"}, dir.path().string());
    RunProgram({"chattr", "-i", dir.File("tree.gltf")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("every file is as it was"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(dir.File("tree.gltf")), "old json");
    EXPECT_EQ(ReadText(dir.File("tree.bin")), "old bytes");
    EXPECT_EQ(ReadText(dir.File("tree.tvscene")), "old scene");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"tree.bin", "tree.gltf", "tree.tvscene"}));
}

struct SameFile {
    const char* name;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& out, const SameFile& c) { return out << c.name; }
};

class TwoOutputsOneFile : public ::testing::TestWithParam<SameFile> {};

TEST_P(TwoOutputsOneFile, IsRefusedBeforeAnythingIsDone)
{
    TempFolder dir;
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("tree.tvscene", dir.path() / "link.json");
    std::vector<std::string> args{TolvoExecutable(), "grow"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto run = RunProgram(args, dir.path().string());
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("are the same file: give each output a file of its own"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.json", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, TwoOutputsOneFile,
    ::testing::Values(SameFile{"same_name", {"-o", "same.json", "--save-scene", "same.json"}},
                      SameFile{"through_dot_dot", {"-o", "tree.json", "--save-scene", "sub/../tree.json"}},
                      SameFile{"the_gltf_buffer", {"-o", "tree.gltf", "--save-scene", "./tree.bin"}},
                      SameFile{"the_obj_materials", {"-o", "tree.obj", "--save-scene", "tree.mtl"}},
                      SameFile{"a_texture_beside_the_gltf", {"-o", "tree.gltf", "--save-scene", "tree_bark_normal.png"}},
                      SameFile{"a_texture_beside_the_obj", {"-o", "tree.obj", "--save-scene", "./tree_leaf.png"}},
                      SameFile{"the_saved_parameters", {"-o", "tree.json", "--save-params", "./tree.json"}},
                      SameFile{"through_a_symbolic_link", {"-o", "link.json", "--save-scene", "tree.tvscene"}}),
    [](const auto& test) { return test.param.name; });

// Eight runs at once write the same .gltf, each a different tree: whichever wins, its .gltf
// describes the .bin beside it.
TEST(Commit, ConcurrentWritersLeaveAMatchingGltfAndBin)
{
    TempFolder dir;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> runs;
        std::vector<int> exit_codes(8, -1);
        for (int writer = 0; writer < 8; ++writer)
            runs.emplace_back([&, writer] {
                exit_codes[static_cast<size_t>(writer)] =
                    RunProgram({TolvoExecutable(), "grow", "--set", "TREE_SIDES=" + std::to_string(3 + writer), "--set",
                                "TREE_LEVELS=2", "-o", dir.File("tree.gltf")})
                        .exit_code;
            });
        for (std::thread& t : runs) t.join();
        EXPECT_EQ(exit_codes, std::vector<int>(8, 0));
        const auto gltf = nlohmann::json::parse(ReadText(dir.File("tree.gltf")));
        ASSERT_EQ(gltf["buffers"][0]["byteLength"].get<uintmax_t>(), fs::file_size(dir.path() / "tree.bin")) << "round " << round;
        // The default textures go beside the .gltf.
        EXPECT_EQ(dir.Names(),
                  (std::vector<std::string>{"tree.bin", "tree.gltf", "tree_bark.png", "tree_bark_normal.png", "tree_leaf.png"}));
    }
}

TEST(Commit, OutputNameOfTheLongestLengthIsWritten)
{
    TempFolder dir;
    const std::string legal = std::string(246, 'n') + ".glb"; // 250 bytes
    const auto ok = RunProgram({TolvoExecutable(), "grow", "-o", legal}, dir.path().string());
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{legal});
}

} // namespace
