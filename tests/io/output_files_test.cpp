// Staged output: nothing at the target before the commit, everything after it, and nothing
// left behind (an existing file kept as it was) when the export fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "OutputFiles.h"
#include "TempDir.h"

namespace {

using host::io::OutputFiles;
using tolvo_test::ReadFile;
using tolvo_test::TempDir;

TEST(OutputFiles, StagedFilesAppearAtTheirTargetsOnlyWhenCommitted)
{
    TempDir dir;
    std::string error;
    OutputFiles files;
    std::ostream* main = files.Add(dir / "tree.gltf", &error);
    std::ostream* buffer = files.Add(dir / "tree.bin", &error);
    ASSERT_NE(main, nullptr) << error;
    ASSERT_NE(buffer, nullptr) << error;
    *main << "json";
    *buffer << "bytes";
    for (const std::string& name : dir.Files()) EXPECT_EQ(name[0], '.') << name << " is visible before the commit";

    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"tree.bin", "tree.gltf"}));
    EXPECT_EQ(ReadFile(dir / "tree.gltf"), "json");
    EXPECT_EQ(ReadFile(dir / "tree.bin"), "bytes");
    EXPECT_EQ(files.targets(), (std::vector<std::string>{dir / "tree.gltf", dir / "tree.bin"}));
}

TEST(OutputFiles, FilesNotCommittedLeaveNothingAndKeepAnExistingFile)
{
    TempDir dir;
    dir.Write("tree.obj", "old");
    {
        std::string error;
        OutputFiles files;
        *files.Add(dir / "tree.obj", &error) << "new";
        *files.Add(dir / "tree.mtl", &error) << "new";
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"tree.obj"});
    EXPECT_EQ(ReadFile(dir / "tree.obj"), "old");
}

TEST(OutputFiles, TargetInAMissingFolderOrOnAFolderIsRefused)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "tree.glb");
    OutputFiles files;
    std::string error;
    EXPECT_EQ(files.Add(dir / "missing/tree.glb", &error), nullptr);
    EXPECT_NE(error.find("the folder " + (dir / "missing") + " does not exist"), std::string::npos) << error;
    EXPECT_EQ(files.Add(dir / "tree.glb", &error), nullptr);
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(OutputFiles, FailedRenameRemovesTheWholeSet)
{
    TempDir dir;
    std::string error;
    OutputFiles files;
    *files.Add(dir / "tree.gltf", &error) << "json";
    *files.Add(dir / "tree.bin", &error) << "bytes";
    // The main file's target turns into a folder that is not empty: renaming over it fails
    // after its .bin is in place already.
    std::filesystem::create_directory(dir.path() / "tree.gltf");
    dir.Write("tree.gltf/inside", "");

    EXPECT_FALSE(files.Commit(&error));
    EXPECT_NE(error.find("cannot write " + (dir / "tree.gltf")), std::string::npos) << error;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"tree.gltf"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tree.gltf"));
}

} // namespace
