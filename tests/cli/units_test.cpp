// The units of the files tolvo writes: glTF and OBJ in metres (the host's centimetres x 0.01),
// --units cm for the host's unit, --height for a tree scaled to a height; OBJ leaves read in
// the unit the OBJ files are written in; the JSON dump in the host's unit; and the summary's
// height and crown width in metres. Sizes are taken from the box of the file's positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <tiny_obj_loader.h>

#include <nlohmann/json.hpp>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using nlohmann::json;
using tolvo_test::RunProgram;
using tolvo_test::TempFolder;

tolvo_test::RunResult Tolvo(std::vector<std::string> arguments) { return tolvo_test::RunTolvo(std::move(arguments)); }

struct Box {
    double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-lo[0], -lo[0], -lo[0]};
    void Add(double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    double height() const { return hi[1] - lo[1]; }
    double width() const { return std::max(hi[0] - lo[0], hi[2] - lo[2]); }
};

// The box of every position in a .glb, .obj or .json file (the dump's points, in host units).
Box BoxOf(const std::string& path)
{
    Box box;
    if (path.ends_with(".glb")) {
        const tinygltf::Model model = tolvo_test::LoadGltf(path);
        for (const auto& mesh : model.meshes)
            for (const auto& primitive : mesh.primitives) {
                const std::vector<float> p = tolvo_test::FloatsOf(model, primitive.attributes.at("POSITION"));
                for (size_t i = 0; i + 2 < p.size(); i += 3) box.Add(p[i], p[i + 1], p[i + 2]);
            }
    } else if (path.ends_with(".obj")) {
        tinyobj::ObjReader reader;
        EXPECT_TRUE(reader.ParseFromFile(path)) << reader.Error();
        const auto& v = reader.GetAttrib().vertices;
        for (size_t i = 0; i + 2 < v.size(); i += 3) box.Add(v[i], v[i + 1], v[i + 2]);
    } else {
        const json dump = json::parse(tolvo_test::ReadText(path));
        for (const json& child : dump["result"]["children"])
            for (const json& p : child["points"]) box.Add(p[0], p[1], p[2]);
    }
    return box;
}

TEST(Units, FilesAreInMetresOrCentimetresOrScaledToTheHeightAsked)
{
    TempFolder dir;
    ASSERT_EQ(Tolvo({"grow", "-o", dir.File("host.json")}).exit_code, 0);
    const Box host = BoxOf(dir.File("host.json"));
    ASSERT_GT(host.height(), 300); // the default tree, some 3.1 m

    struct Case {
        const char* file;
        std::vector<std::string> flags;
        double height; // expected, in the file's unit
        double per_host_unit;
    } cases[] = {
        {"metres.glb", {}, host.height() * 0.01, 0.01},
        {"metres.obj", {}, host.height() * 0.01, 0.01},
        {"m.glb", {"--units", "m"}, host.height() * 0.01, 0.01},
        {"cm.glb", {"--units", "cm"}, host.height(), 1},
        {"cm.obj", {"--units", "cm"}, host.height(), 1},
        {"tall.glb", {"--height", "12m"}, 12, 12 / host.height()},
        {"tall.obj", {"--height", "850cm"}, 8.5, 8.5 / host.height()},
        {"tall-cm.glb", {"--height", "850cm", "--units", "cm"}, 850, 850 / host.height()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"grow", "-o", dir.File(c.file)};
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        const auto run = Tolvo(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.err;
        const Box box = BoxOf(dir.File(c.file));
        EXPECT_NEAR(box.height(), c.height, 1e-5 * c.height) << c.file;
        // Uniformly: every extent by the same factor.
        EXPECT_NEAR(box.width(), host.width() * c.per_host_unit, 1e-5 * box.width()) << c.file;
        EXPECT_NEAR(box.lo[1], host.lo[1] * c.per_host_unit, 1e-5 * c.height) << c.file;
    }
}

TEST(Units, TheSummaryGivesHeightAndCrownInMetres)
{
    TempFolder dir;
    const auto plain = Tolvo({"grow", "-o", dir.File("tree.glb")});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // The default tree of each edition: the older one grows taller and wider.
    const bool older = TOLVO_EDITION == 120;
    EXPECT_NE(plain.out.find(older ? "  size: 3.39 m tall, crown 2.58 m wide\n" : "  size: 3.12 m tall, crown 2.40 m wide\n"),
              std::string::npos)
        << plain.out;
    const auto tall = Tolvo({"grow", "--height", "12m", "--units", "cm", "-o", dir.File("tall.glb")});
    ASSERT_EQ(tall.exit_code, 0) << tall.err;
    EXPECT_NE(tall.out.find(older ? "  size: 12.00 m tall, crown 9.13" : "  size: 12.00 m tall, crown 9.2"), std::string::npos)
        << tall.out;
}

TEST(Units, AnObjLeafIsReadInTheUnitTheObjFilesAreWrittenIn)
{
    TempFolder dir;
    // A leaf 20 cm long, modelled in metres.
    const std::string leaf = dir.Write("leaf.obj", "v -0.05 0 0\nv 0.05 0 0\nv 0.05 0.2 0\nv -0.05 0.2 0\nf 1 2 3 4\n");
    struct Case {
        std::vector<std::string> flags;
        double length; // of the leaf in the host's centimetres
    } cases[] = {{{}, 20}, {{"--units", "m"}, 20}, {{"--units", "cm"}, 0.2}};
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"grow", "--leaf", leaf, "--set", "TREE_LEVELS=1", "TREE_BRANCHES=0"};
        // The older edition has no randomness to switch off.
        if (TOLVO_EDITION != 120)
            arguments.insert(arguments.end(), {"TREE_RND_LENGTH=0", "LEAF_RND_ANGLE=0", "LEAF_RND_ROTATION=0"});
        arguments.insert(arguments.end(), {"-o", dir.File("tree.json")});
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        const auto run = Tolvo(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The dump is the host's view: the one tip leaf at its size in centimetres, from its
        // first corner to its fourth (the leaf's length, whichever way the leaf is turned).
        const json dump = json::parse(tolvo_test::ReadText(dir.File("tree.json")));
        double length = -1;
        for (const json& child : dump["result"]["children"])
            if (child["name"] == "Bl\xC3\xA4tter") {
                ASSERT_EQ(child["points"].size(), 4u);
                const json& a = child["points"][0];
                const json& d = child["points"][3];
                length = std::hypot(a[0].get<double>() - d[0].get<double>(), a[1].get<double>() - d[1].get<double>(),
                                    a[2].get<double>() - d[2].get<double>());
            }
        EXPECT_NEAR(length, c.length, 1e-4 * c.length);
    }
}

TEST(Units, RefusesWhatItCannotScale)
{
    struct Case {
        std::vector<std::string> flags;
        const char* message;
    } cases[] = {
        {{"--units", "km", "-o", "tree.glb"}, "--units takes m"},
        {{"--height", "12", "-o", "tree.glb"}, "with its unit, such as 12m"},
        {{"--height", "12ft", "-o", "tree.glb"}, "with its unit, such as 12m"},
        {{"--height", "-3m", "-o", "tree.glb"}, "with its unit"},
        {{"--height", "0m", "-o", "tree.glb"}, "above 0"},
        {{"--height", "12m", "-o", "tree.json"}, "the JSON dump is the host's own view"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::vector<std::string> arguments{"grow"};
        for (const std::string& f : c.flags) arguments.push_back(f.ends_with(".glb") || f.ends_with(".json") ? dir.File(f) : f);
        const auto run = Tolvo(arguments);
        EXPECT_EQ(run.exit_code, 2) << c.message << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(dir.Names().empty()) << c.message;
    }
}

} // namespace
