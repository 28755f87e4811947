#include "tests/support/SceneFixture.h"

#include "tests/support/InProcess.h"
#include "tests/support/Label.h"

namespace tolvo_test {

std::unique_ptr<host::Document> FixtureScene()
{
    auto document = std::make_unique<host::Document>();
    auto tree = NewTolvo();
    tree->set_name("Baum");
    SetLabel(*tree, "Eiche");
    host::Container& c = tree->container();
    c.Set(1000, int32_t{2});                // TREE_LEVELS
    c.Set(1010, int32_t{6});                // TREE_SIDES
    c.Set(1025, int32_t{2});                // LEAF_SEGMENTS
    c.Set(1028, int32_t{2});                // LEAF_COUNT
    c.Set(1007, static_cast<TvReal>(80.5)); // TREE_LENGTH
    c.Set(1018, false);                     // TREE_CONTINUOUS
    c.Set(999, std::string("Grün"));        // TREE_VERSION, rewritten by every build
    c.Set(3000, TvVector{-1.25, 0, 2.5});   // TREE_BBOX_MIN, likewise
    // The parameters of our own that a new object's Init writes and the kept file is older than:
    // TREE_SEED, the collar's and the root flare's.
    for (int32_t id : {5000, 5100, 5101, 5110, 5111, 5112}) c.Remove(id);

    auto leaf =
        MakeShape({{0, 0, 0}, {4, 0, 0}, {4, 6, 0}, {0, 6, 0}, {2, 9, 0}}, {{0, 1, 2, 3}, {3, 2, 4, 4}},
                  {{{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0, 0.5, 0}}, {{0, 0.5, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0.5, 1, 0}}});
    leaf->set_name("Blatt");
    auto selection = host::MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, 0);
    selection->set_name("spitze");
    static_cast<host::SelectionTag&>(*selection).select().Add(1);
    leaf->AttachTag(std::move(selection));
    leaf->AttachTag(std::make_unique<host::PhongTag>(true, false, static_cast<TvReal>(0.5)));
    tree->AppendChild(std::move(leaf));
    document->Insert(std::move(tree));

    auto group = host::MakeObject(TV_TYPE_NULL_OBJECT);
    group->set_name("Gruppe");
    document->Insert(std::move(group));
    return document;
}

std::string FixtureScenePath(int edition)
{
    return std::string(TOLVO_TEST_FIXTURES) + "/scene/tree-" + std::to_string(edition) + ".tvscene";
}

} // namespace tolvo_test
