// Saving: a save that fails, at whatever point, leaves what was on disk as it was and no
// temporary file behind; documents that a scene file cannot keep are refused before writing.
#include <gtest/gtest.h>

#include <filesystem>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include "tests/support/FakeType.h"
#include "tests/support/InProcess.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "host/platform/Paths.h"
#include "host/scene/SceneFile.h"
#include "host/scene/SceneFormat.h"

namespace {

namespace fs = std::filesystem;
using tolvo_test::TempFolder;

// A folder holding one saved scene, to save over.
struct SavedScene {
    // Members are initialised in the order of declaration, and path is made from temp, so temp has
    // to stay first.
    TempFolder temp;
    std::string path = temp.File("scene.tvscene");
    std::vector<uint8_t> bytes;

    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. The bytes are read back from disk after the save, as the reference for
    // ExpectUnchanged.
    SavedScene()
    {
        host::Document document;
        document.Insert(host::MakeObject(TV_TYPE_NULL_OBJECT))->set_name("vorher");
        std::string error;
        EXPECT_TRUE(host::SaveScene(document, path, &error)) << error;
        bytes = tolvo_test::ReadBytes(path);
    }
    void ExpectUnchanged() const
    {
        EXPECT_EQ(tolvo_test::ReadBytes(path), bytes) << "the old file was changed";
        EXPECT_EQ(temp.Names(), std::vector<std::string>{"scene.tvscene"}) << "a temporary file was left";
    }
};

TEST(SceneSave, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    SavedScene saved;
    // Group may read and others may not. A file newly created under the common umask 022 would be
    // readable by others as well, so a save that swaps in a new file has to carry the permissions
    // over.
    fs::permissions(saved.path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    ASSERT_TRUE(host::SaveScene(*tolvo_test::FixtureScene(), saved.path, &error)) << error;
    // Without this, a save that reported success but wrote nothing would pass the permission
    // check.
    EXPECT_NE(tolvo_test::ReadBytes(saved.path), saved.bytes);
    EXPECT_EQ(fs::status(saved.path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(saved.temp.Names(), std::vector<std::string>{"scene.tvscene"});
    auto loaded = host::LoadScene(saved.path, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->objects().front()->name(), "Baum");
}

TEST(SceneSave, PathsBeyondAsciiAreTakenAsUtf8)
{
    TempFolder temp;
    // On Windows a path built from a plain char string is read in the system's code page, hence
    // the explicit conversion from UTF-8.
    fs::create_directory(temp.path() / host::PathFromUtf8("B\xC3\xA4ume"));
    const std::string path = temp.File("B\xC3\xA4ume/Eiche \xF0\x9F\x8C\xB3.tvscene");
    std::string error;
    ASSERT_TRUE(host::SaveScene(*tolvo_test::FixtureScene(), path, &error)) << error;
    // Looks the file up independently of the scene code. If saving and loading both garbled the
    // name in the same way, the load below would still succeed.
    EXPECT_TRUE(fs::is_regular_file(host::PathFromUtf8(path)));
    auto loaded = host::LoadScene(path, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->objects().size(), 2u);
}

TEST(SceneSave, IntoAFolderThatDoesNotExistFails)
{
    TempFolder temp;
    const std::string path = temp.File("missing/scene.tvscene");
    std::string error;
    EXPECT_FALSE(host::SaveScene(*tolvo_test::FixtureScene(), path, &error));
    EXPECT_EQ(error, path + ": cannot be saved: the folder " + temp.File("missing") + " does not exist");
    // The missing folder must not be created as a side effect either.
    EXPECT_TRUE(temp.Names().empty());
}

TEST(SceneSave, OverAFolderFailsAndLeavesIt)
{
    TempFolder temp;
    fs::create_directory(temp.path() / "scene.tvscene");
    std::string error;
    EXPECT_FALSE(host::SaveScene(*tolvo_test::FixtureScene(), temp.File("scene.tvscene"), &error));
    EXPECT_NE(error.find("cannot be saved: it is a folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(temp.path() / "scene.tvscene"));
    // The folder is still the only entry, so the refused save left no temporary file next to it.
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"scene.tvscene"});
}

TEST(SceneSave, APluginWhoseWriteFailsLeavesTheOldFile)
{
    SavedScene saved;
    tolvo_test::FakeType fake(990301, "Stumpf");
    // The fake type's Write hands over its string before it reports failure, so the save breaks
    // off after plug-in data has already been passed on.
    fake.write_fails = true;
    host::Document document;
    document.Insert(fake.New())->set_name("Rest");
    std::string error;
    EXPECT_FALSE(host::SaveScene(document, saved.path, &error));
    EXPECT_EQ(error, saved.path + ": cannot be saved: the plug-in could not write the data of object 'Rest' (type 990301)");
    saved.ExpectUnchanged();
}

#if !defined(_WIN32)
TEST(SceneSave, AWriteThatFailsHalfwayLeavesTheOldFile)
{
    SavedScene saved;
    // The system refuses to let the file grow past 64 bytes: the write fails in the middle.
    struct sigaction ignore {
    }, old_action{};
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead, so this has to come before the limit is set.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    // The result is kept and checked later, because the limit holds for the whole process and
    // would also hit a test log written to a file.
    const bool saved_ok = host::SaveScene(*tolvo_test::FixtureScene(), saved.path, &error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_FALSE(saved_ok);
    // Position 0 means that the error starts with this text. The rest is left open, as it depends
    // on how the write failed.
    EXPECT_EQ(error.rfind(saved.path + ": cannot be saved: ", 0), 0u) << error;
    saved.ExpectUnchanged();
}
#endif

TEST(SceneSave, DocumentsThatAFileCannotKeepAreRefused)
{
    // Each case makes its object in a lambda without captures, which converts to the plain
    // function pointer. The object is made afresh inside the loop and handed to the document.
    const struct {
        const char* what;
        std::unique_ptr<host::Object> (*make)();
        const char* error;
    } cases[] = {
        {"an object of a type nobody registered", [] { return std::make_unique<host::Object>(4711); },
         "object 'x' (type 4711) is neither a host object nor one of a registered plug-in type"},
        {"a name that is not UTF-8",
         [] {
             auto o = host::MakeObject(TV_TYPE_NULL_OBJECT);
             // In UTF-8 the byte E4 opens a sequence of three bytes, but a plain 't' follows, so
             // the text is invalid.
             o->container().Set(1, std::string("Bl\xE4tter"));
             return o;
         },
         "parameter 1 of object 'x' (type 5140) is not UTF-8 text"},
        {"a hierarchy deeper than a file keeps",
         [] {
             auto top = host::MakeObject(TV_TYPE_NULL_OBJECT);
             host::Object* o = top.get();
             // The loop runs kMaxDepth + 1 times, so the last child lies exactly one level too
             // deep: with a limit of 256, at level 257. Every child is named "x", so the message
             // is the same whichever object is reported.
             for (int i = 0; i <= host::scene_format::kMaxDepth; ++i) {
                 auto child = host::MakeObject(TV_TYPE_NULL_OBJECT);
                 child->set_name("x");
                 host::Object* next = child.get();
                 o->AppendChild(std::move(child));
                 o = next;
             }
             return top;
         },
         "object 'x' (type 5140) lies more than 256 levels below the top of the scene"},
    };
    for (const auto& c : cases) {
        SavedScene saved;
        host::Document document;
        // Insert returns the inserted object; its name is the 'x' that the expected messages
        // contain.
        document.Insert(c.make())->set_name("x");
        std::string error;
        EXPECT_FALSE(host::SaveScene(document, saved.path, &error)) << c.what;
        EXPECT_EQ(error, saved.path + ": cannot be saved: " + c.error) << c.what;
        saved.ExpectUnchanged();
    }
}

} // namespace
