// `tolvo grow --seed` and `--count`: seeds as parameters, many trees of one kind in one run,
// each file complete or absent, and a failed tree that leaves the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// The program's path is put in front, so callers list only what follows it. Tests that leave out
// the folder give full paths; those that use bare names pass the folder to run in.
tolvo_test::RunResult Tolvo(std::vector<std::string> arguments, const std::string& folder = {})
{
    arguments.insert(arguments.begin(), TolvoExecutable());
    return RunProgram(arguments, folder);
}

#if TOLVO_EDITION != 120

// The five runs differ only in how the seed is given. None, 0 and 41 are compared with one
// another, and the last run sets two different seeds to show that the flag wins.
TEST(Seed, IsTheSeedParameterAndZeroIsTheOriginalTree)
{
    TempFolder dir;
    const auto none = Tolvo({"grow", "-o", dir.File("none.json")});
    const auto zero = Tolvo({"grow", "--seed", "0", "-o", dir.File("zero.json")});
    const auto flag = Tolvo({"grow", "--seed", "41", "-o", dir.File("flag.json")});
    const auto set = Tolvo({"grow", "--set", "TREE_SEED=41", "-o", dir.File("set.json")});
    // --seed comes after every --set, whatever their order on the line.
    const auto later = Tolvo({"grow", "--seed", "41", "--set", "TREE_SEED=5", "-o", dir.File("later.json")});
    // All runs must have succeeded before any dump is read, since the parsing below needs the
    // files.
    for (const auto* run : {&none, &zero, &flag, &set, &later}) ASSERT_EQ(run->exit_code, 0) << run->err;
    // The dumps hold the container, where an absent seed and a seed of 0 differ: compare the trees.
    auto result = [&](const char* name) { return nlohmann::json::parse(tolvo_test::ReadText(dir.File(name)))["result"]; };
    EXPECT_EQ(result("zero.json"), result("none.json"));
    EXPECT_EQ(result("flag.json"), result("set.json"));
    EXPECT_EQ(result("later.json"), result("flag.json"));
    // Without this check, a program that ignored the seed would pass the three comparisons above.
    EXPECT_NE(result("flag.json"), result("none.json"));
}

// Four trees grown by three jobs have to equal what separate runs give, so nothing may carry over
// from one tree to another and the order in which they finish may not matter.
TEST(Count, WritesEveryTreeUnderItsSeedAsTheSingleRunWould)
{
    TempFolder dir;
    const auto batch =
        Tolvo({"grow", "--count", "4", "-j", "3", "--seed", "7", "--set", "TREE_RND_DROP=0.2", "-o", dir.File("oak_{seed}.glb")});
    ASSERT_EQ(batch.exit_code, 0) << batch.err;
    EXPECT_EQ(batch.err, "") << "no progress line when stderr is no terminal";
    EXPECT_NE(batch.out.find("4 trees grown, seeds 7 to 10"), std::string::npos) << batch.out;
    // Seed 9 is the third of the batch, so the comparison is with a tree that has others before
    // and after it.
    const auto single = Tolvo({"grow", "--seed", "9", "--set", "TREE_RND_DROP=0.2", "-o", dir.File("single.glb")});
    ASSERT_EQ(single.exit_code, 0) << single.err;

    std::set<std::vector<uint8_t>> distinct;
    for (int seed = 7; seed <= 10; ++seed) {
        const std::string file = dir.File("oak_" + std::to_string(seed) + ".glb");
        const tinygltf::Model model = tolvo_test::LoadGltf(file);
        EXPECT_NE(tolvo_test::FindNode(model, "Tolvo"), nullptr) << file;
        // The set takes the bytes of whole files, so two equal trees would count once and the size
        // would fall below 4.
        distinct.insert(tolvo_test::ReadBytes(file));
    }
    EXPECT_EQ(distinct.size(), 4u) << "every seed its own tree";
    EXPECT_EQ(tolvo_test::ReadBytes(dir.File("oak_9.glb")), tolvo_test::ReadBytes(dir.File("single.glb")));
    // Four trees of the batch and the single one make five.
    EXPECT_EQ(dir.Names().size(), 5u) << "no temporary file left";
}

// No seed is given, so the three trees take the seeds 0, 1 and 2. The failure is put in the middle
// to show that trees on both sides of it are still written.
TEST(Count, AFailedTreeLeavesTheOthers)
{
    TempFolder dir;
    // Seed 1's folder is missing: its file cannot be written, the others can.
    std::filesystem::create_directory(dir.path() / "d_0");
    std::filesystem::create_directory(dir.path() / "d_2");
    const auto run = Tolvo({"grow", "--count", "3", "-j", "2", "-o", dir.File("d_{seed}/tree.obj")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("seed 1: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 of 3 trees failed (seeds 1); the other 2 were written"), std::string::npos) << run.err;
    for (const char* folder : {"d_0", "d_2"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.path() / folder / "tree.obj")) << folder;
        // An OBJ tree is two files, and both have to be there for it to count as complete.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / folder / "tree.mtl")) << folder;
    }
    // The missing folder must stay missing: the program reports it and does not create it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "d_1"));
}

// These requests have to be refused before any tree is grown, with exit code 2 and an empty
// folder. The two large seeds lie at the end of the range: 2147483647 is valid alone, but a second
// tree would need 2147483648, which the last row shows is refused by itself.
TEST(Count, RefusesWhatWouldNotGiveEachTreeItsOwnFile)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--count", "3", "-o", "oak.glb"}, "put {seed} in it"},
        {{"--count", "3"}, "--count needs -o with {seed}"},
        {{"--count", "2", "-o", "oak_{seed}.glb", "--save-scene", "oak.tvscene"}, "--save-scene needs {seed}"},
        {{"--count", "0", "-o", "oak_{seed}.glb"}, "from 1 to 100000"},
        {{"--count", "2", "-j", "0", "-o", "oak_{seed}.glb"}, "from 1 to 64"},
        {{"--count", "2", "--seed", "2147483647", "-o", "oak_{seed}.glb"}, "pass the seed's range"},
        {{"--count", "2", "-o", "oak_{seed}.glb", "--set", "TREE_LEVLES=3"}, "did you mean TREE_LEVELS"},
        {{"--count", "2", "-o", "oak_{seed}.txt"}, "cannot tell the kind of file"},
        {{"--seed", "2147483648", "-o", "oak.glb"}, "--seed: TREE_SEED takes a value from"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::vector<std::string> arguments{"grow"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The rows use bare file names, so the run takes the temporary folder as its own;
        // otherwise a file written by mistake would escape the check below.
        const auto run = Tolvo(arguments, dir.path().string());
        EXPECT_EQ(run.exit_code, 2) << c.message << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(dir.Names().empty()) << c.message << ": nothing written";
    }
}

#else

// In edition 120 the flag must fail as a wrong request that names the parameter, instead of being
// ignored and growing a tree without the seed asked for.
TEST(Seed, IsRefusedByTheOlderEdition)
{
    TempFolder dir;
    const auto run = Tolvo({"grow", "--seed", "3", "-o", dir.File("tree.json")});
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("TREE_SEED"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.Names().empty());
}

#endif

} // namespace
