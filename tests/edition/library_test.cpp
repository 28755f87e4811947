// The plug-in library as the host loads it from its built folder: the folder, the icons beside
// it and what the library registers, and a tree grown through it. Each case says what both
// editions do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/Golden.h"
#include "tests/support/PluginFolder.h"
#include "tests/support/TempFolder.h"
#include "host/generate/Generator.h"
#include "host/model/Allocation.h"
#include "host/model/PluginObject.h"
#include "host/platform/Paths.h"
#include "host/plugin/Loader.h"
#include "host/table/HostTable.h"
#include "host/plugin/Registry.h"

namespace {

namespace fs = std::filesystem;

constexpr bool kOlder = TOLVO_EDITION == 120;
constexpr int32_t kTolvoId = TV_TYPE_TOLVO;

std::unique_ptr<host::LoadedPlugin> Load(const fs::path& folder)
{
    std::string error;
    auto plugin = host::LoadedPlugin::Load(host::Utf8FromPath(folder), *host::HostTable(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

const host::RegisteredObject* Tolvo() { return host::Registry::Global().Find(kTolvoId); }

TEST(PluginFolder, IsNamedAfterTheDeliverableAndHoldsTheIconsTheEditionRegisters)
{
    const fs::path folder = tolvo_test::BuiltPluginFolder();
    EXPECT_EQ(folder.filename(), kOlder ? "Tolvo3D" : "Tolvo");
    EXPECT_TRUE(fs::is_regular_file(tolvo_test::BuiltPluginLibrary()));
    if (kOlder) {
        EXPECT_TRUE(fs::is_regular_file(folder / "res" / "tolvo.tif"));
        EXPECT_TRUE(fs::is_regular_file(folder / "res" / "tolvo_small.tif"));
    } else {
        EXPECT_TRUE(fs::is_regular_file(folder / "res" / "Tolvo_small.tif"));
    }
}

TEST(Registration, GivesTheIconsAsTheEditionsHostTakesThem)
{
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(plugin, nullptr);
    const host::RegisteredObject* type = Tolvo();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "Tolvo");
    EXPECT_EQ(type->info, TV_OBJECT_GENERATOR);
    EXPECT_EQ(type->description, "Otolvo");
    EXPECT_EQ(type->disk_level, 0);
    if (kOlder) {
        // Two file names, the large icon first; the older host loads them itself.
        EXPECT_EQ(type->icon_file, "tolvo.tif");
        EXPECT_EQ(type->small_icon_file, "tolvo_small.tif");
        EXPECT_EQ(type->icon, nullptr);
    } else {
        EXPECT_NE(type->icon, nullptr) << "a bitmap loaded from Tolvo_small.tif";
        EXPECT_EQ(type->icon_file, "");
    }
}

// The name shown for the object comes from the string under the plug-in ID in the older
// edition, from string 10011 in the newer; without that string nothing is registered, and the
// start still succeeds.
struct NameCase {
    const char* what;
    const char* strings;
    std::optional<std::string> older, newer; // the registered name; none: not registered
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class RegisteredName : public ::testing::TestWithParam<NameCase> {};

TEST_P(RegisteredName, ComesFromTheStringTheEditionNames)
{
    const NameCase& c = GetParam();
    tolvo_test::PluginFolderCopy copy;
    for (const char* language : {"en", "de"})
        tolvo_test::WriteText(copy.res() / "strings" / (std::string(language) + ".str"),
                              "STRINGTABLE " + std::string(language) + "\n" + c.strings);
    auto plugin = Load(copy.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->started());
    const std::optional<std::string>& expected = kOlder ? c.older : c.newer;
    const host::RegisteredObject* type = Tolvo();
    if (!expected) {
        EXPECT_EQ(type, nullptr);
        return;
    }
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, *expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, RegisteredName,
                         ::testing::Values(NameCase{"Both", "10011 \"Generic\"\n1022262 \"Baum\"\n", "Baum", "Generic"},
                                           NameCase{"UnderThePluginIdOnly", "1022262 \"Baum\"\n", "Baum", std::nullopt},
                                           NameCase{"Under10011Only", "10011 \"Generic\"\n", std::nullopt, "Generic"},
                                           NameCase{"UnderThePluginIdEmpty", "10011 \"Generic\"\n1022262 \"\"\n", std::nullopt,
                                                    "Generic"}),
                         [](const auto& test) { return std::string(test.param.what); });

// Through the library: the version text of the edition, and the older edition's answer to a
// request without the host's go-ahead.
TEST(LibraryBuild, WritesTheEditionsVersionAndHeedsTheGoAheadInTheOlderEdition)
{
    auto plugin = Load(tolvo_test::BuiltPluginFolder());
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(Tolvo(), nullptr);
    {
        auto tree = host::CreatePluginObject(*Tolvo());
        ASSERT_NE(tree, nullptr);
        host::SetParameter(*tree, 1000, int32_t{2}); // TREE_LEVELS
        const int64_t before = host::LiveNodes();
        const host::Object* asked = host::BuildGenerator(*tree, 0);
        EXPECT_EQ(asked == nullptr, kOlder);
        const std::string version = tree->container().GetString(999).value_or("");
        if (kOlder) {
            EXPECT_EQ(host::LiveNodes(), before) << "nothing left behind";
            EXPECT_EQ(version, "Version 1.20");
        } else {
            EXPECT_EQ(version.rfind("Version 2.00 <", 0), 0u) << version;
        }

        host::SetParameter(*tree, 1000, int32_t{3});
        const host::Object* built = host::BuildGenerator(*tree);
        ASSERT_NE(built, nullptr);
        EXPECT_NE(tolvo_test::FindWood(built), nullptr);
        EXPECT_NE(tolvo_test::FindLeaves(built), nullptr);
    } // objects of a plug-in go before the plug-in
}

} // namespace
