// Staged output: nothing at the target before the commit, everything after it, and nothing
// left behind (an existing file kept as it was) when the export fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "OutputFiles.h"
#include "TempFolder.h"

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

} // namespace
