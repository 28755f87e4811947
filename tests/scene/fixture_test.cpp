// The kept scene files still load, hold what was saved in them and grow their tree: a change
// of the format that would strand users' files shows here first.
#include <gtest/gtest.h>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "tests/support/Label.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "host/generate/Generator.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFile.h"

namespace {

void ExpectFixtureContent(host::Document& document)
{
    ASSERT_EQ(document.objects().size(), 2u);
    host::Object& tree = *document.objects()[0];
    EXPECT_EQ(tree.name(), "Baum");
    EXPECT_EQ(tree.plugin(), &tolvo_test::TolvoType());
    EXPECT_EQ(tolvo_test::LabelOf(tree), "Eiche");
    EXPECT_EQ(tree.container().GetLong(1010, 0), 6);
    EXPECT_EQ(tree.container().GetReal(1007, 0), static_cast<TvReal>(80.5));
    EXPECT_FALSE(tree.container().GetBool(1018, true));
    EXPECT_EQ(tree.container().GetString(999), "Gr\xC3\xBCn");
    ASSERT_EQ(tree.children().size(), 1u);
    const auto* leaf = dynamic_cast<const host::PolygonObject*>(tree.children()[0].get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->name(), "Blatt");
    EXPECT_EQ(leaf->points().size(), 5u);
    ASSERT_EQ(leaf->polygons().size(), 2u);
    EXPECT_EQ(leaf->polygons()[1].c, 4);
    ASSERT_EQ(leaf->tags().size(), 3u);
    EXPECT_EQ(leaf->tags()[0]->type(), TV_TYPE_UVW_TAG);
    EXPECT_EQ(leaf->tags()[1]->name(), "spitze");
    EXPECT_EQ(document.objects()[1]->name(), "Gruppe");

    const host::Object* result = host::BuildGenerator(tree);
    ASSERT_NE(result, nullptr);
    const host::PolygonObject* wood = tolvo_test::FindWood(result);
    const host::PolygonObject* leaves = tolvo_test::FindLeaves(result);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(wood->polygons().size(), 96u);
    EXPECT_EQ(leaves->polygons().size(), 30u);
}

TEST(KeptScene, StillLoadsWithWhatWasSavedInIt)
{
    tolvo_test::TolvoType();
    std::string error;
    auto document = host::LoadScene(tolvo_test::FixtureScenePath(), &error);
    ASSERT_NE(document, nullptr) << error;
    ExpectFixtureContent(*document);
}

TEST(KeptScene, IsWhatThisHostWritesForItsDocument)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(host::EncodeScene(*tolvo_test::FixtureScene(), bytes, &error)) << error;
    EXPECT_EQ(bytes, tolvo_test::ReadBytes(tolvo_test::FixtureScenePath()))
        << "the writer changed: raise the format version, or make the reader take both";
}

#if TOLVO_EDITION == 120
TEST(KeptScene, OfEdition200IsRefusedByEdition120)
{
    std::string error;
    const std::string path = tolvo_test::FixtureScenePath(200);
    EXPECT_EQ(host::LoadScene(path, &error), nullptr);
    EXPECT_EQ(error, path + ": the scene was saved by an edition 2.00 host, this edition 1.20 host cannot keep its "
                            "numbers, at byte 12");
}
#else
TEST(KeptScene, OfEdition120LoadsInEdition200)
{
    tolvo_test::TolvoType();
    std::string error;
    auto document = host::LoadScene(tolvo_test::FixtureScenePath(120), &error);
    ASSERT_NE(document, nullptr) << error;
    ExpectFixtureContent(*document);
}
#endif

} // namespace
