// Scenes of the generator as the plug-in library registers it: they load while the plug-in is
// loaded, and are refused by name while it is not.
#include <gtest/gtest.h>

#include "tests/support/Golden.h"
#include "tests/support/Label.h"
#include "tests/support/PluginFolder.h"
#include "tests/support/TempFolder.h"
#include "host/generate/Generator.h"
#include "host/model/PluginObject.h"
#include "host/platform/Paths.h"
#include "host/plugin/Loader.h"
#include "host/table/HostTable.h"
#include "host/plugin/Registry.h"
#include "host/scene/SceneFile.h"

namespace {

constexpr int32_t kTolvoId = TV_TYPE_TOLVO;

std::unique_ptr<host::LoadedPlugin> LoadTolvo()
{
    std::string error;
    auto plugin = host::LoadedPlugin::Load(host::Utf8FromPath(tolvo_test::BuiltPluginFolder()), *host::HostTable(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

TEST(PluginLibraryScene, LoadsOnlyWhileThePluginIsLoaded)
{
    tolvo_test::TempFolder temp;
    const std::string path = temp.File("baum.tvscene");
    std::string error;
    {
        auto plugin = LoadTolvo();
        ASSERT_NE(plugin, nullptr);
        const host::RegisteredObject* type = host::Registry::Global().Find(kTolvoId);
        ASSERT_NE(type, nullptr);
        host::Document document;
        host::Object* tree = document.Insert(host::CreatePluginObject(*type));
        tree->set_name("Linde");
        tolvo_test::SetLabel(*tree, "Dorflinde");
        ASSERT_TRUE(host::SaveScene(document, path, &error)) << error;
        document.Clear();
    }

    EXPECT_EQ(host::LoadScene(path, &error), nullptr);
    EXPECT_EQ(error, path + ": object 'Linde' is of type 1022262 (Tolvo), which no loaded plug-in registered, at byte 28");

    auto plugin = LoadTolvo();
    ASSERT_NE(plugin, nullptr);
    auto document = host::LoadScene(path, &error);
    ASSERT_NE(document, nullptr) << error;
    host::Object& tree = *document->objects().front();
    EXPECT_EQ(tolvo_test::LabelOf(tree), "Dorflinde");
    const host::Object* result = host::BuildGenerator(tree);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(tolvo_test::FindWood(result), nullptr);
#if TOLVO_EDITION != 120
    EXPECT_EQ(tolvo_test::FindWood(result)->points().size(), 4544u);
    EXPECT_EQ(tolvo_test::FindLeaves(result)->polygons().size(), 64u);
#endif
    document.reset(); // objects of a plug-in go before the plug-in
}

} // namespace
