// A document saved and loaded again is the document that was saved: objects, parameters of
// every type, the generator's own label, the leaf shape with its tags, and the tree it grows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/FakeType.h"
#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "tests/support/Label.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "host/generate/Generator.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFile.h"

namespace {

using tolvo_test::TempFolder;

// Compares raw bytes instead of using ==, so -0.0 and 0.0 differ while a NaN equals a NaN with the
// same bits.
template <class T>
bool SameBytes(std::span<const T> a, std::span<const T> b)
{
    // memcmp must not be handed a null pointer, which an empty span may hold, so two empty spans
    // are equal without calling it.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

// Goes through a real file that disappears with the TempFolder on return, so the loaded document
// has to stand on its own. Failures are recorded with EXPECT and the result may be null, so
// callers check it before use.
std::unique_ptr<host::Document> SaveAndLoad(const host::Document& document)
{
    TempFolder temp;
    const std::string path = temp.File("scene.tvscene");
    std::string error;
    EXPECT_TRUE(host::SaveScene(document, path, &error)) << error;
    auto loaded = host::LoadScene(path, &error);
    EXPECT_NE(loaded, nullptr) << error;
    return loaded;
}

void ExpectSameTags(const host::Object& expected, const host::Object& actual)
{
    // The loop indexes both lists by the same i, so a different count has to end the comparison
    // here. ASSERT leaves only this function; ExpectSameObject still goes on to the children.
    ASSERT_EQ(expected.tags().size(), actual.tags().size()) << actual.name();
    for (size_t i = 0; i < expected.tags().size(); ++i) {
        const host::Tag& e = *expected.tags()[i];
        const host::Tag& a = *actual.tags()[i];
        SCOPED_TRACE("tag " + std::to_string(i) + " of " + actual.name());
        EXPECT_EQ(e.type(), a.type());
        EXPECT_EQ(e.name(), a.name());
        EXPECT_TRUE(e.container() == a.container());
        // UVW quads, selections and phong settings are compared through the tag classes, in
        // addition to the container. A tag of another kind is compared by type, name and container
        // only.
        if (const auto* uvw = dynamic_cast<const host::UVWTag*>(&e)) {
            const auto* loaded = dynamic_cast<const host::UVWTag*>(&a);
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(SameBytes(uvw->quads().span(), loaded->quads().span()));
        } else if (const auto* selection = dynamic_cast<const host::SelectionTag*>(&e)) {
            const auto* loaded = dynamic_cast<const host::SelectionTag*>(&a);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(selection->select().Indices(), loaded->select().Indices());
        } else if (const auto* phong = dynamic_cast<const host::PhongTag*>(&e)) {
            const auto* loaded = dynamic_cast<const host::PhongTag*>(&a);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(phong->on, loaded->on);
            EXPECT_EQ(phong->angle_limit, loaded->angle_limit);
            EXPECT_EQ(phong->angle, loaded->angle);
        }
    }
}

// Walks both hierarchies in step, parent before children. The SCOPED_TRACE lines pile up during
// the recursion, so a failure deep down is reported with the names of the objects above it.
void ExpectSameObject(const host::Object& expected, const host::Object& actual)
{
    SCOPED_TRACE("object " + expected.name());
    EXPECT_EQ(expected.type(), actual.type());
    EXPECT_EQ(expected.name(), actual.name());
    EXPECT_EQ(expected.plugin(), actual.plugin());
    // Container equality has to count a NaN as equal to itself here, because the first test stores
    // one in the tree.
    EXPECT_TRUE(expected.container() == actual.container()) << "the parameters differ";
    const auto* mesh = dynamic_cast<const host::PolygonObject*>(&expected);
    const auto* loaded = dynamic_cast<const host::PolygonObject*>(&actual);
    // Both must be polygon objects or neither; after this line, a non-null mesh means that loaded
    // can be dereferenced too.
    ASSERT_EQ(mesh != nullptr, loaded != nullptr);
    if (mesh != nullptr) {
        EXPECT_TRUE(SameBytes(mesh->points().span(), loaded->points().span()));
        EXPECT_TRUE(SameBytes(mesh->polygons().span(), loaded->polygons().span()));
    }
    ExpectSameTags(expected, actual);
    ASSERT_EQ(expected.children().size(), actual.children().size());
    for (size_t i = 0; i < expected.children().size(); ++i) ExpectSameObject(*expected.children()[i], *actual.children()[i]);
}

TEST(SceneRoundTrip, KeepsEveryObjectParameterTagAndTheLabel)
{
    auto document = tolvo_test::FixtureScene();
    host::Object& tree = *document->objects().front();
    // The label mixes ASCII with characters of three and four UTF-8 bytes, so cutting or
    // converting it bytewise would show.
    tolvo_test::SetLabel(tree, "Stieleiche \xE2\x80\x93 \xE5\x8F\xA4\xE3\x81\x84 \xF0\x9F\x8C\xB3");
    host::Container& c = tree.container();
    // Values a careless writer would lose: signs, extremes, NaN, text beyond Latin-1.
    c.Set(-7, int32_t{std::numeric_limits<int32_t>::min()});
    c.Set(5, int32_t{std::numeric_limits<int32_t>::max()});
    c.Set(6, static_cast<TvReal>(-0.0));
    c.Set(7, std::numeric_limits<TvReal>::quiet_NaN());
    c.Set(8, std::numeric_limits<TvReal>::infinity());
    c.Set(9, std::numeric_limits<TvReal>::denorm_min());
    c.Set(10, std::numeric_limits<TvReal>::max());
    c.Set(11, TvVector{std::numeric_limits<TvReal>::lowest(), static_cast<TvReal>(0.1), static_cast<TvReal>(-0.0)});
    c.Set(12, std::string());
    c.Set(13, std::string("Bl\xC3\xA4tter \xF0\x9F\x8D\x82"));
    c.Set(14, true);
    // One third has no finite binary or decimal form, so a value written with too few digits comes
    // back different. It is set on the child to cover parameters below the top level.
    tree.children().front()->container().Set(1, static_cast<TvReal>(1.0 / 3.0));

    auto loaded = SaveAndLoad(*document);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->objects().size(), document->objects().size());
    for (size_t i = 0; i < document->objects().size(); ++i) ExpectSameObject(*document->objects()[i], *loaded->objects()[i]);
    host::Object& loaded_tree = *loaded->objects().front();
    // Compares addresses: the loaded object must be tied to the very type entry registered in this
    // process, not to a copy of it.
    EXPECT_EQ(loaded_tree.plugin(), &tolvo_test::TolvoType());
    EXPECT_EQ(tolvo_test::LabelOf(loaded_tree), tolvo_test::LabelOf(tree));
}

TEST(SceneRoundTrip, TheLoadedGeneratorGrowsTheSameTree)
{
    auto document = tolvo_test::FixtureScene();
    host::Object& tree = *document->objects().front();
    const host::Object* before = host::BuildGenerator(tree);
    ASSERT_NE(before, nullptr);

    auto loaded = SaveAndLoad(*document);
    ASSERT_NE(loaded, nullptr);
    const host::Object* after = host::BuildGenerator(*loaded->objects().front());
    ASSERT_NE(after, nullptr);
    // First index: 0 before saving, 1 after loading. Second index: 0 wood, 1 leaves.
    const host::PolygonObject* parts[2][2] = {{tolvo_test::FindWood(before), tolvo_test::FindLeaves(before)},
                                              {tolvo_test::FindWood(after), tolvo_test::FindLeaves(after)}};
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(parts[0][k], nullptr);
        ASSERT_NE(parts[1][k], nullptr);
        // SameBytes accepts two empty meshes, so without this check a generator that grew nothing
        // would pass.
        EXPECT_GT(parts[0][k]->polygons().size(), 0u);
        EXPECT_TRUE(SameBytes(parts[0][k]->points().span(), parts[1][k]->points().span())) << "part " << k;
        EXPECT_TRUE(SameBytes(parts[0][k]->polygons().span(), parts[1][k]->polygons().span())) << "part " << k;
    }
    // The custom leaf (two polygons) is what the leaves are made of, not the built-in quad.
    EXPECT_EQ(parts[1][1]->polygons().size() % 2, 0u);
    // Each custom leaf has 5 points and 2 polygons. Three leaves give 15 points and 6 polygons,
    // and 15 * 2 == 6 * 5. Quads with 4 points and 1 polygon each would give 12 * 2 against 3 * 5
    // and fail.
    EXPECT_EQ(parts[1][1]->points().size() * 2, parts[1][1]->polygons().size() * 5);
}

TEST(SceneRoundTrip, ReadIsHandedTheDiskLevelTheObjectWasSavedWith)
{
    tolvo_test::FakeType fake(990101, "Messpunkt", 2);
    fake.data = "gespeichert";
    host::Document document;
    document.Insert(fake.New());
    TempFolder temp;
    const std::string path = temp.File("level.tvscene");
    std::string error;
    ASSERT_TRUE(host::SaveScene(document, path, &error)) << error;

    // The plug-in was updated since: its type now has another level.
    document.Clear();
    // The document was cleared first so that no object of the type is left when its registration
    // goes. Register copies disk_level into the type entry, so the new level takes effect only
    // through unregistering and registering again.
    fake.Unregister();
    fake.disk_level = 5;
    // With the setting changed, the old string can reach read_data only from the file.
    fake.data = "neu";
    fake.Register();
    auto loaded = host::LoadScene(path, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(fake.read_level, 2);
    EXPECT_EQ(fake.read_data, "gespeichert");
}

TEST(SceneRoundTrip, TagsThatInitAttachedAreNotAddedAgainOnLoad)
{
    tolvo_test::FakeType fake(990102, "Schattiert");
    fake.init_attaches_phong = true;
    host::Document document;
    host::Object* object = document.Insert(fake.New());
    // Shows that Init did attach its phong tag; otherwise the empty list at the end would prove
    // nothing.
    ASSERT_EQ(object->tags().size(), 1u);
    object->RemoveTags(TV_TYPE_PHONG_TAG); // the user removed it

    auto loaded = SaveAndLoad(document);
    ASSERT_NE(loaded, nullptr);
    // A loader that ran Init and then merely added the saved tags would leave one tag here.
    EXPECT_TRUE(loaded->objects().front()->tags().empty());
}

// LoadScene reports failure with null, so a scene without objects has to come back as a document
// that is not null.
TEST(SceneRoundTrip, AnEmptyDocumentIsAScene)
{
    host::Document empty;
    auto loaded = SaveAndLoad(empty);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->objects().empty());
}

TEST(SceneRoundTrip, LoadingLeavesTheFileAsItWas)
{
    TempFolder temp;
    const std::string path = temp.File("scene.tvscene");
    std::string error;
    ASSERT_TRUE(host::SaveScene(*tolvo_test::FixtureScene(), path, &error)) << error;
    const auto saved = tolvo_test::ReadBytes(path);
    // Taken before loading. The time reveals a rewrite with identical bytes, which comparing the
    // contents alone would miss.
    const auto time = std::filesystem::last_write_time(path);

    auto loaded = host::LoadScene(path, &error);
    ASSERT_NE(loaded, nullptr) << error;
    host::BuildGenerator(*loaded->objects().front()); // building writes parameters, in memory only
    EXPECT_EQ(tolvo_test::ReadBytes(path), saved);
    EXPECT_EQ(std::filesystem::last_write_time(path), time);
    // Neither loading nor building may leave a second file beside the scene.
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"scene.tvscene"});
}

} // namespace
