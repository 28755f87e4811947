// The plug-in as a host meets it: the shared library loaded from its folder, started, asked
// for messages and for a tree; and folders or libraries that are not usable plug-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/Golden.h"
#include "tests/support/PluginFolder.h"
#include "tests/support/TempFolder.h"
#include "host/generate/Generator.h"
#include "host/model/PluginObject.h"
#include "host/plugin/Loader.h"
#include "host/plugin/Registry.h"
#include "host/plugin/Resources.h"
#include "host/platform/Paths.h"
#include "host/platform/SharedLibrary.h"
#include "host/table/HostTable.h"

namespace {

namespace fs = std::filesystem;
using tolvo_test::PluginFolderCopy;

constexpr int32_t kTolvoId = TV_TYPE_TOLVO;
// The string that names the object: 10011, in edition 1.20 the one under the plug-in ID.
constexpr int32_t kNameString = TOLVO_EDITION == 120 ? kTolvoId : 10011;

std::unique_ptr<host::LoadedPlugin> Load(const fs::path& folder)
{
    std::string error;
    auto plugin = host::LoadedPlugin::Load(host::Utf8FromPath(folder), *host::HostTable(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

std::string LoadError(const fs::path& folder)
{
    std::string error;
    auto plugin = host::LoadedPlugin::Load(host::Utf8FromPath(folder), *host::HostTable(), &error);
    EXPECT_EQ(plugin, nullptr);
    return error;
}

const host::RegisteredObject* Tolvo() { return host::Registry::Global().Find(kTolvoId); }

TEST(PluginEntry, LoadedFromItsFolderTheGeneratorIsRegistered)
{
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->resources_loaded());
    EXPECT_TRUE(plugin->started());
    const host::RegisteredObject* type = Tolvo();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "Tolvo");
    EXPECT_EQ(type->info, TV_OBJECT_GENERATOR);
    EXPECT_EQ(type->description, "Otolvo");
    EXPECT_NE(type->parameters, nullptr);
    EXPECT_EQ(type->disk_level, 0);
    EXPECT_EQ(type->plugin, &plugin->context());
    EXPECT_NE(type->callbacks.get_virtual_objects, nullptr);
#if TOLVO_EDITION == 120
    EXPECT_EQ(type->icon_file, "tolvo.tif");
    EXPECT_EQ(type->small_icon_file, "tolvo_small.tif");
#else
    ASSERT_NE(type->icon, nullptr);
    EXPECT_EQ(type->icon->width, 32);
    EXPECT_EQ(type->icon->height, 32);
#endif
    plugin.reset();
    EXPECT_EQ(Tolvo(), nullptr) << "unloading forgets the type";
}

TEST(PluginEntry, WithoutTheNameStringNothingIsRegisteredAndTheStartSucceeds)
{
    PluginFolderCopy copy;
    tolvo_test::WriteText(copy.res() / "strings" / "en.str",
                          TOLVO_EDITION == 120 ? "STRINGTABLE en\n10011 \"Tolvo\"\n" : "STRINGTABLE en\n1022262 \"Tolvo\"\n");
    auto plugin = Load(copy.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->resources_loaded());
    EXPECT_TRUE(plugin->started());
    EXPECT_EQ(Tolvo(), nullptr);
    EXPECT_EQ(plugin->context().strings.count(kNameString), 0u);
}

TEST(PluginEntry, WithoutAStringTableMessageOneFailsAndNothingIsRegistered)
{
    PluginFolderCopy copy;
    fs::remove_all(copy.res() / "strings");
    auto plugin = Load(copy.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->resources_loaded());
    EXPECT_TRUE(plugin->started());
    EXPECT_EQ(Tolvo(), nullptr);
    EXPECT_EQ(plugin->Message(1, nullptr), -1);
}

#if TOLVO_EDITION != 120
// Edition 1.20 hands the host icon file names, not a bitmap: there is nothing to load.
TEST(PluginEntry, WithoutTheIconTheObjectIsRegisteredWithoutOne)
{
    PluginFolderCopy copy;
    fs::remove(copy.res() / "Tolvo_small.tif");
    auto plugin = Load(copy.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->started());
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_EQ(Tolvo()->icon, nullptr);
}

TEST(PluginEntry, AHostThatReadsNoImagesRegistersTheObjectWithoutItsIcon)
{
    host::SetPluginImagesRead(false);
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    host::SetPluginImagesRead(true);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->started());
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_EQ(Tolvo()->icon, nullptr);
    EXPECT_NE(Tolvo()->parameters, nullptr);
    plugin.reset();

    auto again = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_NE(Tolvo()->icon, nullptr) << "images are read again once the host says so";
}

TEST(PluginEntry, AnIconThatIsNoImageRegistersWithoutOne)
{
    PluginFolderCopy copy;
    static constexpr char kNotAnImage[] = "II*\0 not really an image";
    tolvo_test::WriteText(copy.res() / "Tolvo_small.tif", std::string_view(kNotAnImage, sizeof kNotAnImage - 1));
    auto plugin = Load(copy.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->started());
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_EQ(Tolvo()->icon, nullptr);
}
#endif

TEST(PluginEntry, MessagesAreAnsweredByTheirId)
{
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(plugin, nullptr);
    const struct {
        int32_t id;
        int answer;
    } cases[] = {{0, 1}, {1, 1}, {2, -1}, {3, -1}, {22, -1}, {-1, -1}, {kTolvoId, -1}};
    for (const auto& c : cases) EXPECT_EQ(plugin->Message(c.id, nullptr), c.answer) << "message " << c.id;
    EXPECT_NE(Tolvo(), nullptr) << "messages leave the registration alone";
}

TEST(PluginEntry, ASecondCopyCannotTakeTheSameIdAndItsStartFails)
{
    auto first = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(first, nullptr);
    PluginFolderCopy copy;
    auto second = Load(copy.path());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->resources_loaded());
    EXPECT_FALSE(second->started());
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_EQ(Tolvo()->plugin, &first->context());
    second.reset();
    ASSERT_NE(Tolvo(), nullptr) << "unloading the copy keeps the first one's type";
    EXPECT_EQ(Tolvo()->plugin, &first->context());
}

TEST(PluginEntry, TheSameLibraryIsNotLoadedTwiceAndTheFirstKeepsWorking)
{
    auto first = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(first, nullptr);
    std::string error;
    auto again = host::LoadedPlugin::Load(host::Utf8FromPath(tolvo_test::BuiltPluginFolder()), *host::HostTable(), &error);
    EXPECT_EQ(again, nullptr);
    EXPECT_NE(error.find(": is loaded already"), std::string::npos) << error;
    again.reset();
    // The first still has its own folder and resources.
    EXPECT_EQ(first->Message(1, nullptr), 1);
    ASSERT_NE(Tolvo(), nullptr);
    EXPECT_EQ(Tolvo()->plugin, &first->context());
    first.reset();
    EXPECT_NE(Load(tolvo_test::BuiltPluginFolder()), nullptr) << "once unloaded it can be loaded again";
}

TEST(PluginEntry, ADescriptionThatCannotBeReadFailsTheRegistration)
{
    const struct {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"no statement the parser knows", "DESCRIPTION Otolvo\nGROUP tree \"Tree\"\nLONG 1000 TREE_LEVELS LABEL \"Levels\n"},
        {"a description of another name", "DESCRIPTION Other\n"},
        {"not UTF-8", "DESCRIPTION Otolvo\nGROUP tree \"B\xE4ume\"\n"},
        {"no file", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginFolderCopy copy;
        const fs::path file = copy.res() / "description" / "Otolvo.res";
        if (c.text != nullptr) tolvo_test::WriteText(file, c.text);
        else fs::remove(file);
        auto plugin = Load(copy.path());
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->resources_loaded());
        EXPECT_FALSE(plugin->started());
        EXPECT_EQ(Tolvo(), nullptr);
    }
}

TEST(PluginEntry, TheLoadedPluginGrowsTheDefaultTree)
{
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(Tolvo(), nullptr);
    auto tree = host::CreatePluginObject(*Tolvo());
    ASSERT_NE(tree, nullptr);
    const host::Object* result = host::BuildGenerator(*tree);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type(), TV_TYPE_NULL_OBJECT);
    const host::PolygonObject* wood = tolvo_test::FindWood(result);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(leaves, nullptr);
#if TOLVO_EDITION == 120
    // A new object of edition 1.20 has five levels (counts as this build grew them).
    EXPECT_EQ(wood->points().size(), 12366u);
    EXPECT_EQ(wood->polygons().size(), 10808u);
    EXPECT_EQ(leaves->points().size(), 1024u);
    EXPECT_EQ(leaves->polygons().size(), 256u);
#else
    EXPECT_EQ(wood->points().size(), 4544u);
    EXPECT_EQ(wood->polygons().size(), 3904u);
    EXPECT_EQ(leaves->points().size(), 256u);
    EXPECT_EQ(leaves->polygons().size(), 64u);
#endif
    tree.reset(); // objects of a plug-in go before the plug-in
}

TEST(PluginEntry, FoldersAndLibrariesThatAreNoPluginsAreRefusedWithTheReason)
{
    const std::string extension = host::SharedLibrary::Extension();
    {
        tolvo_test::TempFolder temp;
        EXPECT_NE(LoadError(temp.path() / "missing").find("no such plug-in folder"), std::string::npos);
    }
    {
        PluginFolderCopy copy;
        fs::remove(copy.library());
        const std::string error = LoadError(copy.path());
        EXPECT_NE(error.find("holds no plug-in library (*" + extension + ")"), std::string::npos) << error;
    }
    {
        PluginFolderCopy copy;
        tolvo_test::WriteText(copy.library(), "this is text, not a library\n");
        const std::string error = LoadError(copy.path());
        EXPECT_NE(error.find(host::Utf8FromPath(copy.library()) + ": cannot be loaded: "), std::string::npos) << error;
    }
    {
        PluginFolderCopy copy;
        fs::copy_file(TOLVO_TEST_NO_ENTRY_LIBRARY, copy.library(), fs::copy_options::overwrite_existing);
        const std::string error = LoadError(copy.path());
        EXPECT_NE(error.find(": is no plug-in (it has no c4d_main)"), std::string::npos) << error;
    }
    EXPECT_EQ(Tolvo(), nullptr);
}

TEST(PluginEntry, AFolderGivenWithATrailingSlashFindsTheLibraryNamedAfterIt)
{
    PluginFolderCopy copy;
    const fs::path helper = copy.path() / ("helper" + std::string(host::SharedLibrary::Extension()));
    fs::copy_file(TOLVO_TEST_NO_ENTRY_LIBRARY, helper);
    auto plugin = Load(copy.path() / "");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(host::PathFromUtf8(plugin->library_path()), copy.library());
    EXPECT_EQ(host::PathFromUtf8(plugin->context().folder), copy.path());
    EXPECT_TRUE(plugin->started());
}

// c4d_main of a library opened as it is, without the loader.
class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(library_.Open(host::Utf8FromPath(copy_.library()), &error)) << error;
        main_ = reinterpret_cast<TvMainFunction>(library_.Symbol("c4d_main"));
        ASSERT_NE(main_, nullptr);
        context_.folder = copy_.utf8();
    }
    void TearDown() override
    {
        if (main_ != nullptr) main_(TV_ACTION_END, nullptr, nullptr, nullptr);
        host::Registry::Global().Unregister(&context_);
    }
    int32_t Call(int32_t action, const void* p1 = nullptr, void* p2 = nullptr)
    {
        return main_(action, const_cast<void*>(p1), p2, nullptr);
    }

    PluginFolderCopy copy_; // a library of its own, so that no other test bound it before
    host::SharedLibrary library_;
    TvMainFunction main_ = nullptr;
    host::PluginContext context_;
};

TEST_F(EntryPoint, RefusesATableOfAnotherAbiEditionOrMagic)
{
    const struct {
        const char* what;
        void (*change)(TvHostTable&);
    } cases[] = {
        {"magic", [](TvHostTable& t) { t.magic ^= 1; }},
        {"ABI version", [](TvHostTable& t) { t.abi_version += 1; }},
        {"edition", [](TvHostTable& t) { t.edition = TOLVO_EDITION == 120 ? 200 : 120; }},
        {"size", [](TvHostTable& t) { t.size = sizeof(TvHostTable) - sizeof(void*); }},
    };
    for (const auto& c : cases) {
        TvHostTable table = *host::HostTable();
        c.change(table);
        EXPECT_EQ(Call(TV_ACTION_INIT_TABLE, &table, context_.handle()), 0) << c.what;
    }
    EXPECT_EQ(Call(TV_ACTION_START), 0) << "a refused table leaves the plug-in unbound";
    EXPECT_EQ(Call(TV_ACTION_MESSAGE, reinterpret_cast<void*>(intptr_t{0})), -1);
    EXPECT_EQ(Call(TV_ACTION_INIT_TABLE, nullptr, context_.handle()), 0) << "no table";

    EXPECT_EQ(Call(TV_ACTION_INIT_TABLE, host::HostTable(), context_.handle()), 1);
    EXPECT_EQ(Call(TV_ACTION_MESSAGE, reinterpret_cast<void*>(intptr_t{1})), 1);
    EXPECT_EQ(Call(TV_ACTION_START), 1);
    EXPECT_NE(Tolvo(), nullptr);
}

TEST_F(EntryPoint, UnknownActionsAreAnsweredWithZero)
{
    ASSERT_EQ(Call(TV_ACTION_INIT_TABLE, host::HostTable(), context_.handle()), 1);
    for (int32_t action : {0, 4, 5, 7, -1}) EXPECT_EQ(Call(action), 0) << "action " << action;
}

} // namespace
