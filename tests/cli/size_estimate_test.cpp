// The size the command line counts for a tree it is told the generator refused: for trees the
// generator does build, the same points and polygons as the generator's own count, and the
// bounds it names are the generator's.
#include <gtest/gtest.h>

#include <ostream>

#include "source/object/BuildBudget.h"
#include "tests/support/InProcess.h"
#include "app/ParameterSettings.h"
#include "app/SizeEstimate.h"
#include "host/generate/Generator.h"

namespace {

// The sets of one case are applied to one fresh object, and both the real build and the estimate
// then read that object, so a difference between the two counts can only come from the counting.
struct EstimateCase {
    const char* name;
    std::vector<std::string> sets; // --set NAME=VALUE
    bool roots;                    // needs an edition with roots

    // GoogleTest prints a failing parameter through this operator; without it the struct would
    // appear as raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const EstimateCase& c) { return out << c.name; }
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, CountsWhatTheGeneratorBuilds)
{
    const EstimateCase& c = GetParam();
    const host::Description& d = tolvo_test::TolvoDescription();
    // The skip has to come before the flags are parsed, because the sets of a roots case name
    // parameters this edition's description does not have.
    if (c.roots && d.FindByName("ROOT_ENABLE") == nullptr) GTEST_SKIP() << "this edition has no roots";
    auto object = tolvo_test::NewTolvo();
    std::vector<tolvo_cli::Setting> settings;
    for (const std::string& s : c.sets) settings.push_back(tolvo_cli::SettingFromFlag(d, s));
    tolvo_cli::Apply(*object, settings);
    const host::Object* result = host::BuildGenerator(*object);
    ASSERT_NE(result, nullptr);
    double points = 0, polygons = 0;
    for (const auto& child : result->children()) {
        // The cast is to a reference, so a child that is not a polygon object throws and fails the
        // test instead of being left out of the sums.
        const auto& mesh = dynamic_cast<const host::PolygonObject&>(*child);
        points += static_cast<double>(mesh.points().size());
        polygons += static_cast<double>(mesh.polygons().size());
    }
    const host::Container& values = object->container();
    // The estimate asks for parameters by name and gets the values the build used. A name the
    // description lacks reads as 0.
    const auto estimate = tolvo_cli::EstimateSize(
        [&](const char* name) {
            const host::Parameter* p = d.FindByName(name);
            return p != nullptr ? static_cast<double>(values.GetReal(p->id, 0)) : 0.0;
        },
        4, 1);
    // Exact comparison is sound here: both sides are whole counts, which a double holds without
    // rounding up to 2^53.
    EXPECT_EQ(estimate.points, points);
    EXPECT_EQ(estimate.polygons, polygons);
    EXPECT_TRUE(estimate.Fits());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Estimate,
    ::testing::Values(EstimateCase{"defaults", {}, false},
                      EstimateCase{"leafy_segments", {"LEAF_SEGMENTS=3", "LEAF_COUNT=5"}, false},
                      EstimateCase{"not_continuous", {"TREE_CONTINUOUS=off", "TREE_LEVELS=6", "TREE_BRANCHES=2"}, false},
                      EstimateCase{"thin_branches_and_a_minimum_radius",
                                   {"TREE_LEVELS=6", "TREE_BRANCHES=4", "TREE_MIN_RADIUS=1.5", "TREE_SIDES=24"},
                                   false},
                      EstimateCase{"bare_levels_and_depth", {"TREE_BARE_LEVELS=2", "TREE_MAX_DEPTH=2", "TREE_LEVELS=7"}, false},
                      EstimateCase{"roots", {"ROOT_ENABLE=on", "ROOT_LEVELS=4", "ROOT_BRANCHES=3", "ROOT_MIN_RADIUS=0.5"}, true},
                      EstimateCase{"roots_not_continuous", {"ROOT_ENABLE=on", "ROOT_CONTINUOUS=off", "ROOT_LEVELS=5"}, true}),
    [](const auto& test) { return test.param.name; });

// A plain TEST may share the name Estimate, since the parameterized suite is registered as
// Trees/Estimate. One limit stands for three bounds, so changing any one of them alone fails here.
TEST(Estimate, NamesTheGeneratorsBounds)
{
    EXPECT_EQ(tolvo_cli::kBuildLimit, static_cast<double>(kMaxPoints));
    EXPECT_EQ(tolvo_cli::kBuildLimit, static_cast<double>(kMaxPolygons));
    EXPECT_EQ(tolvo_cli::kBuildLimit, static_cast<double>(kMaxVisits));
}

} // namespace
