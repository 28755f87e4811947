// Whole trees compared with reference trees computed by a separate implementation: counts,
// polygon indices and selections exactly, points, box and UVs within 1e-4 (points and box
// relative to the tree's largest extent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/support/Golden.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"

namespace {

using nlohmann::json;
using tolvo_test::FindLeaves;
using tolvo_test::FindWood;

// The text must match the edition string in the reference input exactly, because the test compares
// the two as strings. A build number other than 120 counts as 2.00.
std::string Edition() { return TOLVO_EDITION == 120 ? "1.20" : "2.00"; }

// The longest edge of the reference box. A box of 200 by 500 by 180 gives 500, from which the test
// derives a tolerance of 0.05.
double Extent(const json& out)
{
    double e = 0;
    for (int k = 0; k < 3; ++k) e = std::max(e, out["bbox_max"][k].get<double>() - out["bbox_min"][k].get<double>());
    return e;
}

void ExpectPoints(const json& expected, const host::PolygonObject& mesh, double tolerance, const std::string& what)
{
    // A fatal assertion leaves only this helper, and the caller goes on with its other checks. It
    // has to come before the loop, which indexes both lists with the same i.
    ASSERT_EQ(expected.size(), mesh.points().size()) << what << " point count";
    int reported = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TvVector& p = mesh.points()[i];
        const double got[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            // The counter moves only when a coordinate is out of tolerance, since && stops earlier
            // otherwise. A mesh that is off throughout thus prints five failures instead of
            // thousands.
            if (std::fabs(got[k] - expected[i][k].get<double>()) > tolerance && reported++ < 5)
                ADD_FAILURE() << what << " point " << i << " axis " << k << ": " << got[k] << " expected "
                              << expected[i][k].get<double>();
        }
    }
}

// Corner order counts: the same quad started from another corner is a mismatch.
void ExpectPolygons(const json& expected, const host::PolygonObject& mesh, const std::string& what)
{
    ASSERT_EQ(expected.size(), mesh.polygons().size()) << what << " polygon count";
    int reported = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TvPolygon& p = mesh.polygons()[i];
        const int32_t got[4] = {p.a, p.b, p.c, p.d};
        for (int k = 0; k < 4; ++k)
            if (got[k] != expected[i][k].get<int32_t>() && reported++ < 5)
                ADD_FAILURE() << what << " polygon " << i << " corner " << k << ": " << got[k] << " expected " << expected[i][k];
    }
}

void ExpectUVW(const json& expected, const host::PolygonObject& mesh, const std::string& what)
{
    // The cast yields null both for a missing tag and for one of another class, so the single
    // assertion below covers both before the tag is used.
    const auto* tag = dynamic_cast<const host::UVWTag*>(mesh.FindTag(TV_TYPE_UVW_TAG));
    ASSERT_NE(tag, nullptr) << what;
    ASSERT_EQ(expected.size(), tag->quads().size()) << what << " UVW entries";
    int reported = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TvUVWQuad& q = tag->quads()[i];
        // UV coordinates do not grow with the tree, so they are held to a fixed 1e-4 rather than
        // to the tolerance scaled by the extent.
        const TvVector corners[4] = {q.a, q.b, q.c, q.d};
        for (int c = 0; c < 4; ++c) {
            const double got[3] = {corners[c].x, corners[c].y, corners[c].z};
            for (int k = 0; k < 3; ++k)
                if (std::fabs(got[k] - expected[i][c][k].get<double>()) > 1e-4 && reported++ < 5)
                    ADD_FAILURE() << what << " UVW " << i << " corner " << c << " axis " << k << ": " << got[k] << " expected "
                                  << expected[i][c][k];
        }
    }
}

// The name is both the expected tag name and the label in failure messages. Indices are compared
// as whole lists, so their order matters too.
void ExpectSelection(const json& expected, const host::PolygonObject& mesh, const std::string& name)
{
    const auto* tag = dynamic_cast<const host::SelectionTag*>(mesh.FindTag(TV_TYPE_POLYGON_SELECTION_TAG));
    ASSERT_NE(tag, nullptr) << name;
    EXPECT_EQ(tag->name(), name);
    EXPECT_EQ(expected.get<std::vector<int32_t>>(), tag->select().Indices()) << name;
}

class GoldenTree : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTree, MatchesReference)
{
    const json in = tolvo_test::LoadGoldenInput(GetParam());
    const json out = tolvo_test::LoadGoldenOutput(GetParam());
    // An input without an edition entry belongs to 2.00.
    const std::string edition = in.value("edition", "2.00");
    // The skip comes before the tree is built, so a reference for the other edition is reported as
    // skipped and not as failed.
    if (edition != Edition()) GTEST_SKIP() << "reference tree of edition " << edition;

    auto generator = tolvo_test::GeneratorFor(in);
    const host::Object* result = host::BuildGenerator(*generator);
    // A reference may expect no tree at all. Then null is the right result and the test ends on
    // the next line, before it reads the box or the meshes.
    ASSERT_EQ(out["ok"].get<bool>(), result != nullptr);
    if (result == nullptr) return;

    // The floor of 1.0 keeps the tolerance from shrinking below 1e-4 for trees smaller than one
    // unit.
    const double tolerance = 1e-4 * std::max(1.0, Extent(out));
    // The box is read from the generator's own container, so this has to follow the build.
    const TvVector lo = generator->container().GetVector(3000, {});
    const TvVector hi = generator->container().GetVector(3001, {});
    const double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box[k], (k < 3 ? out["bbox_min"][k] : out["bbox_max"][k - 3]).get<double>(), tolerance) << "box " << k;

    // Tolvo is a global and not part of the result, so the values are read before anything else is
    // grown. The reference decides how many entries are compared.
    const auto& taper = out["taper"];
    for (size_t k = 0; k < taper.size(); ++k) EXPECT_NEAR(Tolvo.taper[k], taper[k].get<double>(), 1e-4) << "taper " << k;
#if TOLVO_EDITION != 120
    // The key is optional, and indexing a const json object with a missing key is not allowed, so
    // it is tested first.
    if (out.contains("root_taper")) {
        const auto& root_taper = out["root_taper"];
        for (size_t k = 0; k < root_taper.size(); ++k)
            EXPECT_NEAR(TolvoRoots.taper[k], root_taper[k].get<double>(), 1e-4) << "root taper " << k;
    }
#endif
    const auto& counts = out["counts"];
    const host::PolygonObject* wood = FindWood(result);
    const host::PolygonObject* leaves = FindLeaves(result);
    // Either mesh may be absent by itself. These checks do not stop the test, so the blocks below
    // test the pointers again before using them.
    EXPECT_EQ(out["shown"]["wood"].get<bool>(), wood != nullptr);
    EXPECT_EQ(out["shown"]["leaves"].get<bool>(), leaves != nullptr);
    if (wood != nullptr) {
        EXPECT_EQ(counts["wood_points"].get<size_t>(), wood->points().size());
        EXPECT_EQ(counts["wood_polygons"].get<size_t>(), wood->polygons().size());
        ExpectPoints(out["wood"]["points"], *wood, tolerance, "wood");
        ExpectPolygons(out["wood"]["polygons"], *wood, "wood");
        ExpectUVW(out["wood"]["uvw"], *wood, "wood");
        ExpectSelection(out["wood"]["selected"], *wood, "tree");
    }
    if (leaves != nullptr) {
        EXPECT_EQ(counts["leaf_points"].get<size_t>(), leaves->points().size());
        EXPECT_EQ(counts["leaf_polygons"].get<size_t>(), leaves->polygons().size());
        ExpectPoints(out["leaves"]["points"], *leaves, tolerance, "leaves");
        ExpectPolygons(out["leaves"]["polygons"], *leaves, "leaves");
        ExpectUVW(out["leaves"]["uvw"], *leaves, "leaves");
        // The tag name is matched letter for letter, including this spelling.
        ExpectSelection(out["leaves"]["selected"], *leaves, "leafs");
    }
}

// Each reference becomes a test of its own, with its name as the suffix. GoogleTest accepts only
// letters, digits and underscores there and needs the names to be unique, which limits how
// references can be named.
INSTANTIATE_TEST_SUITE_P(References, GoldenTree, ::testing::ValuesIn(tolvo_test::GoldenNames()),
                         [](const auto& test) { return test.param; });

} // namespace
