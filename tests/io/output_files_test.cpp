// Staged output: nothing at the target before the commit, everything after it, and nothing
// left behind (an existing file kept as it was) when the export fails.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/io/OutputFiles.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"

namespace {

using host::io::OutputFiles;
using tolvo_test::ReadText;
using tolvo_test::TempFolder;

TEST(OutputFiles, StagedFilesAppearAtTheirTargetsOnlyWhenCommitted)
{
    TempFolder dir;
    std::string error;
    OutputFiles files;
    std::ostream* main = files.Add(dir.File("tree.gltf"), &error);
    std::ostream* buffer = files.Add(dir.File("tree.bin"), &error);
    ASSERT_NE(main, nullptr) << error;
    ASSERT_NE(buffer, nullptr) << error;
    *main << "json";
    *buffer << "bytes";
    for (const std::string& name : dir.Names()) EXPECT_EQ(name[0], '.') << name << " is visible before the commit";

    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"tree.bin", "tree.gltf"}));
    EXPECT_EQ(ReadText(dir.File("tree.gltf")), "json");
    EXPECT_EQ(ReadText(dir.File("tree.bin")), "bytes");
    EXPECT_EQ(files.targets(), (std::vector<std::string>{dir.File("tree.gltf"), dir.File("tree.bin")}));
}

TEST(OutputFiles, FilesNotCommittedLeaveNothingAndKeepAnExistingFile)
{
    TempFolder dir;
    dir.Write("tree.obj", "old");
    {
        std::string error;
        OutputFiles files;
        *files.Add(dir.File("tree.obj"), &error) << "new";
        *files.Add(dir.File("tree.mtl"), &error) << "new";
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"tree.obj"});
    EXPECT_EQ(ReadText(dir.File("tree.obj")), "old");
}

TEST(OutputFiles, TargetInAMissingFolderOrOnAFolderIsRefused)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.path() / "tree.glb");
    OutputFiles files;
    std::string error;
    EXPECT_EQ(files.Add(dir.File("missing/tree.glb"), &error), nullptr);
    EXPECT_NE(error.find("the folder " + (dir.File("missing")) + " does not exist"), std::string::npos) << error;
    EXPECT_EQ(files.Add(dir.File("tree.glb"), &error), nullptr);
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(OutputFiles, FailedRenameRemovesTheWholeSet)
{
    TempFolder dir;
    std::string error;
    OutputFiles files;
    *files.Add(dir.File("tree.gltf"), &error) << "json";
    *files.Add(dir.File("tree.bin"), &error) << "bytes";
    // The main file's target turns into a folder that is not empty: renaming over it fails
    // after its .bin is in place already.
    std::filesystem::create_directory(dir.path() / "tree.gltf");
    dir.Write("tree.gltf/inside", "");

    EXPECT_FALSE(files.Commit(&error));
    EXPECT_NE(error.find("cannot write " + (dir.File("tree.gltf"))), std::string::npos) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"tree.gltf"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tree.gltf"));
}

// Names beside a target that are no part of the target's set: temporaries left behind.
std::vector<std::string> Hidden(const TempFolder& dir)
{
    std::vector<std::string> hidden;
    for (const std::string& name : dir.Names())
        if (name[0] == '.') hidden.push_back(name);
    return hidden;
}

// An old file that cannot be replaced (immutable) makes the commit fail after the .bin beside
// it was replaced already: the old .bin comes back, and the user loses nothing.
TEST(OutputFiles, FailedCommitGivesEveryOldFileBack)
{
    TempFolder dir;
    dir.Write("tree.gltf", "old json");
    dir.Write("tree.bin", "old bytes");
    if (tolvo_test::RunProgram({"chattr", "+i", dir.File("tree.gltf")}).exit_code != 0)
        GTEST_SKIP() << "chattr +i is not possible here";
    std::string error;
    {
        OutputFiles files;
        *files.Add(dir.File("tree.gltf"), &error) << "new json";
        *files.Add(dir.File("tree.bin"), &error) << "new bytes";
        EXPECT_FALSE(files.Commit(&error));
    }
    tolvo_test::RunProgram({"chattr", "-i", dir.File("tree.gltf")});
    EXPECT_NE(error.find("cannot write " + dir.File("tree.gltf") + ": Operation not permitted; every file is as it was"),
              std::string::npos)
        << error;
    EXPECT_EQ(ReadText(dir.File("tree.gltf")), "old json");
    EXPECT_EQ(ReadText(dir.File("tree.bin")), "old bytes");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"tree.bin", "tree.gltf"}));
}

// Every old file of the set is replaced, the first one added (renamed last) as well as the
// others; nothing is left beside them, and another name of an old file keeps its bytes.
TEST(OutputFiles, ReplacedFilesLeaveNothingBesideThem)
{
    TempFolder dir;
    dir.Write("tree.gltf", "old json");
    dir.Write("tree.bin", "old bytes");
    std::filesystem::create_hard_link(dir.path() / "tree.gltf", dir.path() / "copy.gltf");
    std::filesystem::create_hard_link(dir.path() / "tree.bin", dir.path() / "copy.bin");
    std::string error;
    OutputFiles files;
    *files.Add(dir.File("tree.gltf"), &error) << "new json";
    *files.Add(dir.File("tree.bin"), &error) << "new bytes";
    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"copy.bin", "copy.gltf", "tree.bin", "tree.gltf"}));
    EXPECT_EQ(ReadText(dir.File("tree.gltf")), "new json");
    EXPECT_EQ(ReadText(dir.File("tree.bin")), "new bytes");
    EXPECT_EQ(ReadText(dir.File("copy.gltf")), "old json");
    EXPECT_EQ(ReadText(dir.File("copy.bin")), "old bytes");
}

TEST(OutputFiles, ReplacedFileKeepsItsPermissions)
{
    TempFolder dir;
    dir.Write("private.json", "old");
    std::filesystem::permissions(dir.path() / "private.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    OutputFiles files;
    *files.Add(dir.File("private.json"), &error) << "new";
    ASSERT_TRUE(files.Commit(&error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("private.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadText(dir.File("private.json")), "new");
}

// A name of 250 bytes is legal; its temporary must be too.
TEST(OutputFiles, TemporaryNameFitsWhereTheTargetFits)
{
    TempFolder dir;
    const std::string name = std::string(245, 'n') + ".json";
    std::string error;
    OutputFiles files;
    std::ostream* out = files.Add(dir.File(name), &error);
    ASSERT_NE(out, nullptr) << error;
    *out << "{}";
    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
}

TEST(OutputFiles, OneTargetTwiceIsRefusedAlsoSpelledOtherwise)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_symlink(dir.path() / "tree.json", dir.path() / "link.json");
    std::string error;
    OutputFiles files;
    ASSERT_NE(files.Add(dir.File("tree.json"), &error), nullptr) << error;
    for (const std::string& other : {dir.File("sub/../tree.json"), dir.File("./tree.json"), dir.File("link.json")}) {
        EXPECT_EQ(files.Add(other, &error), nullptr) << other;
        EXPECT_NE(error.find("is the same file as " + dir.File("tree.json")), std::string::npos) << error;
    }
}

// A temporary that no run is writing is what a killed run left: the next export to the same
// target removes it, and leaves alone the one a live export is writing.
TEST(OutputFiles, StaleTemporaryIsRemovedByTheNextExportOfItsTarget)
{
    TempFolder dir;
    dir.Write(".tree.glb.0123abcd.tmp", "left by a killed run");
    dir.Write(".other.glb.0123abcd.tmp", "another target's");
    std::string error;
    OutputFiles live;
    ASSERT_NE(live.Add(dir.File("tree.glb"), &error), nullptr) << error;
    EXPECT_EQ(Hidden(dir).size(), 2u); // the live one and the other target's
    OutputFiles next;
    ASSERT_NE(next.Add(dir.File("tree.glb"), &error), nullptr) << error;
    EXPECT_EQ(Hidden(dir).size(), 3u) << "the live export's temporary was taken for stale";
    live.Discard();
    next.Discard();
    EXPECT_EQ(Hidden(dir), std::vector<std::string>{".other.glb.0123abcd.tmp"});
}

// A write that fails says why, in the system's words (a full disk: "No space left on device";
// here a file-size limit).
TEST(OutputFiles, FailedWriteGivesTheSystemsReason)
{
    TempFolder dir;
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1 << 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool committed = true;
    {
        OutputFiles files;
        std::ostream* out = files.Add(dir.File("big.json"), &error);
        const std::string chunk(1 << 20, 'x');
        if (out != nullptr) *out << chunk;
        committed = files.Commit(&error);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, "cannot write " + dir.File("big.json") + ": File too large");
    EXPECT_TRUE(dir.Names().empty());
}

class SignalDuringAWrite : public ::testing::TestWithParam<int> {};

// SIGINT, SIGTERM and SIGHUP, SIGPIPE (the standard output closed) and SIGXFSZ (a file-size
// limit) end the process as they would, but the temporaries go first.
TEST_P(SignalDuringAWrite, RemovesTheTemporariesAndEndsTheProcess)
{
    TempFolder dir;
    dir.Write("tree.gltf", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        OutputFiles files;
        *files.Add(dir.File("tree.gltf"), &error) << std::string(1 << 20, 'j');
        *files.Add(dir.File("tree.bin"), &error) << std::string(1 << 20, 'b');
        std::raise(GetParam());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"tree.gltf"});
    EXPECT_EQ(ReadText(dir.File("tree.gltf")), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAWrite, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ),
                         [](const auto& test) {
                             switch (test.param) {
                             case SIGINT: return std::string("SIGINT");
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGHUP: return std::string("SIGHUP");
                             case SIGPIPE: return std::string("SIGPIPE");
                             default: return std::string("SIGXFSZ");
                             }
                         });

} // namespace
