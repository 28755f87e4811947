// Files for engines as `tolvo grow` writes them, read back by the readers people use: the
// Khronos validator finds no error and no warning, assimp reads them, the levels of detail fall
// and keep the tree's box, no triangle is without area, the wind data starts at 0 at the
// trunk's base and rises along each branch, textures round-trip, and the default files keep
// their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

#include <nlohmann/json.hpp>
#include <tiny_obj_loader.h>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"
#include "host/engine/WoodSimplify.h"
#include "host/engine/ZeroArea.h"

namespace {

using nlohmann::json;
using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using Point3 = host::engine::Point3;

// The hex escape ends at the t, which is no hex digit, so the literal needs no split after it.
const std::string kLeaves = "Bl\xC3\xA4tter";

std::string EngineFixture(const std::string& name) { return std::string(TOLVO_TEST_FIXTURES) + "/engine/" + name; }
std::string DefaultTexture(const std::string& name) { return std::string(TOLVO_TEST_SOURCE_DIR) + "/textures/" + name; }

// Runs the real executable on a file inside `dir` and hands back its exit code and output
// unchecked: some tests expect success, others a refusal. `args` follow the output option, so a
// case lists just what it adds.
tolvo_test::RunResult Grow(const TempFolder& dir, const std::string& output, std::vector<std::string> args)
{
    std::vector<std::string> argv{tolvo_test::TolvoExecutable(), "grow", "-o", dir.File(output)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// Runs the validator script on one file and returns the first element of the JSON array it prints.
// The checks are EXPECT rather than ASSERT because gtest's ASSERT leaves with a plain `return`,
// which a function returning a value cannot hold. Without Node.js the failure is recorded and an
// empty object comes back.
json Validate(const std::string& path)
{
    const auto node = tolvo_test::FindProgram("node");
    EXPECT_TRUE(node) << "Node.js is not installed: TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs it";
    if (!node) return json::object();
    const auto run = RunProgram({*node, std::string(TOLVO_TEST_JS_DIR) + "/validate.mjs", path});
    EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
    return json::parse(run.out).at(0);
}

// The vertices of a primitive as points, and its triangles.
struct Triangles {
    std::vector<Point3> points;
    std::vector<uint32_t> indices;
};

// Positions arrive as one flat run of floats, three to a vertex, so six floats give points 0 and
// 1. Points keep their vertex numbers, also those that no triangle uses, so that the indices and
// the other vertex attributes can be looked up with the same number.
Triangles TrianglesOf(const tinygltf::Model& model, const tinygltf::Primitive& p)
{
    Triangles t;
    const std::vector<float> positions = tolvo_test::FloatsOf(model, p.attributes.at("POSITION"));
    for (size_t i = 0; i + 2 < positions.size(); i += 3) t.points.push_back({positions[i], positions[i + 1], positions[i + 2]});
    t.indices = tolvo_test::IndicesOf(model, p.indices);
    return t;
}

// Starts inside out, so the first point added sets both corners. With no point added it stays that
// way, and a comparison with a real box fails by a huge margin.
struct Box {
    Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void Add(const Point3& p)
    {
        for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
};

// Children are indices into the model's node list, not nodes. Both lookups are checked, so a
// missing child throws instead of reading past the end.
const tinygltf::Node& Child(const tinygltf::Model& model, const tinygltf::Node& root, size_t i)
{
    return model.nodes.at(static_cast<size_t>(root.children.at(i)));
}

// Every export with levels of detail, wind data and textures: the validator's verdict, and
// assimp's reading of the file.
struct ExportCase {
    // Becomes the end of the test's name, so it has to be unique in the table and hold nothing but
    // letters, digits and underscores, as gtest demands.
    const char* name;
    const char* output;
    // An argument that starts with "fixture:" stands for a file in the engine fixtures; the test
    // puts in the full path.
    std::vector<std::string> args;
    bool needs_roots = false;

    // gtest prints a parameter through this operator; without it a failing case would show as raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& out, const ExportCase& c) { return out << c.name; }
};

class EngineExport : public ::testing::TestWithParam<ExportCase> {};

// Takes each case through the whole chain: grow the file with the executable, let the validator
// judge it if it is glTF, then let assimp open it. A failed grow ends the test, since there would
// be no file to read.
TEST_P(EngineExport, PassesTheValidatorAndReadsBackInAssimp)
{
    const ExportCase& c = GetParam();
    if (c.needs_roots && !tolvo_test::EditionHasRoots()) GTEST_SKIP() << "this edition has no roots";
    if (!host::engine::BuiltWithSimplifier()) GTEST_SKIP() << "this build has no levels of detail";
    TempFolder dir;
    std::vector<std::string> args;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The prefix has 8 characters: "fixture:bark.jpg" leaves "bark.jpg", which becomes a path;
    // other arguments pass unchanged.
    for (const std::string& a : c.args) args.push_back(a.rfind("fixture:", 0) == 0 ? EngineFixture(a.substr(8)) : a);
    const auto run = Grow(dir, c.output, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string path = dir.File(c.output);
    // The validator knows glTF only, so for an OBJ assimp's reading is the whole check.
    if (!std::string(c.output).ends_with(".obj")) {
        const json report = Validate(path);
        EXPECT_EQ(report["errors"], 0) << report.dump(2);
        EXPECT_EQ(report["warnings"], 0) << report.dump(2);
    }
    const auto assimp = tolvo_test::FindProgram("assimp");
    ASSERT_TRUE(assimp) << "assimp is not installed: TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs assimp-utils";
    const auto info = RunProgram({*assimp, "info", path});
    EXPECT_EQ(info.exit_code, 0) << info.err << info.out;
    // Each case asks for at least one level of detail, so the first coarser level has to show up
    // by name in what assimp read. This holds for OBJ too, where the name is all that tells the
    // levels apart.
    EXPECT_NE(info.out.find("Tolvo_LOD1"), std::string::npos) << info.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineExport,
    ::testing::Values(
        ExportCase{"glb_all_levels_wind", "tree.glb", {"--lod", "4", "--wind"}},
        ExportCase{"gltf_levels_world_bark", "tree.gltf", {"--lod", "2", "--wind", "--bark-uv", "world"}},
        ExportCase{"glb_roots_own_leaf_jpeg_bark",
                   "tree.glb",
                   {"--lod", "3", "--wind", "--set", "ROOT_ENABLE=on", "--leaf", "fixture:leaf_own.obj", "--bark-texture",
                    "fixture:bark.jpg"},
                   true},
        ExportCase{"glb_budget", "tree.glb", {"--max-triangles", "3000", "--lod", "1", "--leaf-texture", "fixture:leaf_own.png"}},
        ExportCase{"gltf_plain_materials", "tree.gltf", {"--lod", "1", "--wind", "--no-textures"}},
        ExportCase{"obj_levels", "tree.obj", {"--lod", "2", "--bark-uv", "world"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Grows one tree with four coarser levels and measures each level from the triangles in the file.
// Level 0 gives the reference counts and box that the others are held against, so it has to be
// read first.
TEST(EngineFiles, LevelsFallAsStatedAndKeepTheBox)
{
    if (!host::engine::BuiltWithSimplifier()) GTEST_SKIP() << "this build has no levels of detail";
    TempFolder dir;
    const auto run =
        Grow(dir, "tree.glb", {"--lod", "4", "--set", "TREE_LEVELS=5", "--set", "LEAF_SEGMENTS=2", "--set", "LEAF_COUNT=4"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
    const tinygltf::Node& root = model.nodes.at(static_cast<size_t>(model.scenes[0].nodes[0]));
    // Five levels, the full one included, with one wood and one leaf node each.
    ASSERT_EQ(root.children.size(), 10u);
    const double shares[] = {1.0, 0.5, 0.25, 0.12, 0.06};
    size_t full_wood = 0, full_leaves = 0;
    Box full;
    for (size_t level = 0; level < 5; ++level) {
        // Wood and leaves alternate below the root: level 3 has its wood at child 6 and its leaves
        // at child 7.
        const tinygltf::Node& wood = Child(model, root, 2 * level);
        const tinygltf::Node& leaves = Child(model, root, 2 * level + 1);
        EXPECT_EQ(wood.name, "Tolvo_LOD" + std::to_string(level));
        EXPECT_EQ(leaves.name, kLeaves + "_LOD" + std::to_string(level));
        // Wood is counted at 0 and leaves at 1, in the order of the loop over k below.
        size_t triangles[2] = {0, 0};
        Box box;
        for (int k = 0; k < 2; ++k)
            for (const auto& p : model.meshes.at(static_cast<size_t>((k == 0 ? wood : leaves).mesh)).primitives) {
                const Triangles t = TrianglesOf(model, p);
                triangles[k] += t.indices.size() / 3;
                // The box grows by the vertices that triangles use, not by the whole vertex list,
                // since a leftover vertex would hide that a level has shrunk.
                for (uint32_t v : t.indices) box.Add(t.points[v]);
            }
        // Level 0 is then compared with itself, which passes trivially; the bounds matter from
        // level 1 on.
        if (level == 0) {
            full_wood = triangles[0];
            full_leaves = triangles[1];
            full = box;
        }
        // About the share: within a fifth of it, and never more than the finer level.
        EXPECT_NEAR(static_cast<double>(triangles[0]), shares[level] * static_cast<double>(full_wood),
                    0.2 * shares[level] * static_cast<double>(full_wood))
            << "wood, level " << level;
        // The wider band still keeps the levels apart, as each band ends below the one before it:
        // at a half the leaves are at least 0.35 of the full count, at a quarter at most 0.325.
        // For wood the same two limits are 0.4 and 0.3. So counts inside their bands also fall
        // from level to level.
        EXPECT_NEAR(static_cast<double>(triangles[1]), shares[level] * static_cast<double>(full_leaves),
                    0.3 * shares[level] * static_cast<double>(full_leaves))
            << "leaves, level " << level;
        // The diagonal of the full box is the yardstick for all three axes: with a diagonal of
        // 200, each side may move by 10.
        const double size = host::engine::Distance(full.lo, full.hi);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.lo[k], full.lo[k], 0.05 * size) << "level " << level << ", axis " << k;
            EXPECT_NEAR(box.hi[k], full.hi[k], 0.05 * size) << "level " << level << ", axis " << k;
        }
    }
    // The summary says the same.
    EXPECT_NE(run.out.find("LOD0: " + std::to_string(full_wood + full_leaves) + " triangles"), std::string::npos) << run.out;
}

// The budget picks one level for the whole file. With 2000 triangles allowed, 3632 is too many and
// 1835 fits, so the quarter is written; in the older edition 2498 is too many and 1304 fits. The
// expected counts are exact, so a change to growth or simplification that alters them has to
// update them here.
TEST(EngineFiles, MaxTrianglesPicksTheFinestLevelWithin)
{
    if (!host::engine::BuiltWithSimplifier()) GTEST_SKIP() << "this build has no levels of detail";
    TempFolder dir;
    const auto run = Grow(dir, "tree.glb", {"--max-triangles", "2000"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The default tree has 7296 triangles, 3632 at half and 1835 at a quarter; the older
    // edition's 20570, and 2498 at 12 %, 1304 at 6 %.
    EXPECT_NE(run.out.find(TOLVO_EDITION == 120 ? "written (6 %): 1304 triangles" : "written (25 %): 1835 triangles"),
              std::string::npos)
        << run.out;
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    EXPECT_NE(tolvo_test::FindNode(model, "Tolvo"), nullptr);

    // Ten triangles are fewer than the coarsest level has, so no level fits. The run has to fail
    // with the reason and leave no file, rather than write the coarsest level and go over the
    // budget.
    const auto none = Grow(dir, "small.glb", {"--max-triangles", "10"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("the coarsest has"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("small.glb")));
}

// Checks the triangles as a reader gets them, after positions have been rounded to the precision
// of the file: points that differ in memory may coincide once written.
TEST(EngineFiles, NoTriangleWithoutAreaInAnyFile)
{
    TempFolder dir;
    // Without the simplifier the test still runs, on the full level alone, instead of being
    // skipped.
    const std::vector<std::string> lods =
        host::engine::BuiltWithSimplifier() ? std::vector<std::string>{"--lod", "4"} : std::vector<std::string>{};
    std::vector<std::string> args = lods;
    if (tolvo_test::EditionHasRoots()) args.insert(args.end(), {"--set", "ROOT_ENABLE=on"});
    ASSERT_EQ(Grow(dir, "tree.glb", args).exit_code, 0);
    ASSERT_EQ(Grow(dir, "tree.obj", args).exit_code, 0);

    size_t triangles = 0;
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    for (const auto& mesh : model.meshes)
        for (const auto& p : mesh.primitives) {
            const Triangles t = TrianglesOf(model, p);
            for (size_t i = 0; i + 2 < t.indices.size(); i += 3, ++triangles)
                ASSERT_TRUE(
                    host::engine::TriangleHasArea(t.points[t.indices[i]], t.points[t.indices[i + 1]], t.points[t.indices[i + 2]]))
                    << mesh.name << " triangle " << i / 3;
        }
    // Guards the loop above, which would also pass on a model with no triangles at all.
    EXPECT_GT(triangles, 0u);

    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    // Keeps faces as they are written, so the split below is the test's own and a face number in a
    // message is the face's number in its shape.
    config.triangulate = false;
    ASSERT_TRUE(reader.ParseFromFile(dir.File("tree.obj"), config)) << reader.Error();
    const auto& v = reader.GetAttrib().vertices;
    auto at = [&](const tinyobj::index_t& i) {
        // tinyobj has already turned the file's indices, which count from 1, into ones from 0, and
        // holds coordinates in one flat list: vertex 2 starts at 6.
        const auto k = static_cast<size_t>(i.vertex_index) * 3;
        return Point3{v[k], v[k + 1], v[k + 2]};
    };
    for (const auto& shape : reader.GetShapes()) {
        size_t offset = 0;
        for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            const size_t n = shape.mesh.num_face_vertices[f];
            const auto& ix = shape.mesh.indices;
            // A quad as the triangles (a, b, c) and (a, c, d) that readers split it into.
            for (size_t k = 1; k + 1 < n; ++k)
                ASSERT_TRUE(host::engine::TriangleHasArea(at(ix[offset]), at(ix[offset + k]), at(ix[offset + k + 1])))
                    << shape.name << " face " << f;
            // Faces may differ in size, so a face's first index is the sum of the sizes before it:
            // after a quad and a triangle the next one starts at 7. The step comes last because
            // the loop above still needs this face's start.
            offset += n;
        }
    }
}

// Reads the wind data of the wood twice, as float attributes and as packed colours, and checks
// that they agree. It then checks the values against the shape: zero at the ground, and along each
// branch rising from 0 to 1 with the distance from its base.
TEST(EngineFiles, WindIsZeroAtTheTrunksBaseAndRisesAlongEachBranch)
{
    TempFolder dir;
    ASSERT_EQ(Grow(dir, "tree.glb", {"--wind"}).exit_code, 0);
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    const tinygltf::Node* wood = tolvo_test::FindNode(model, "Tolvo");
    ASSERT_NE(wood, nullptr);
    ASSERT_GE(wood->mesh, 0);
    for (const auto& p : model.meshes.at(static_cast<size_t>(wood->mesh)).primitives) {
        const Triangles t = TrianglesOf(model, p);
        // glTF reserves a leading underscore for an application's own attributes. A missing one
        // throws here and fails the test.
        const auto level = tolvo_test::FloatsOf(model, p.attributes.at("_BRANCH_LEVEL"));
        const auto position = tolvo_test::FloatsOf(model, p.attributes.at("_BRANCH_POSITION"));
        const auto phase = tolvo_test::FloatsOf(model, p.attributes.at("_BRANCH_PHASE"));
        ASSERT_EQ(level.size(), t.points.size());

        // The colours pack the same: level, position and phase in bytes.
        const tinygltf::Accessor& colour = model.accessors.at(static_cast<size_t>(p.attributes.at("COLOR_0")));
        // Normalized bytes reach a shader divided by 255. Position and phase come back as 0 to 1
        // that way, while a level of 2 arrives as 2/255 and has to be multiplied by 255.
        ASSERT_EQ(colour.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
        ASSERT_TRUE(colour.normalized);
        const tinygltf::BufferView& view = model.bufferViews.at(static_cast<size_t>(colour.bufferView));
        // The accessor's offset counts from its view and the view's from the buffer, so both are
        // added. Below, four bytes a vertex are read without gaps: vertex 3 has bytes 12 to 15.
        const unsigned char* bytes = model.buffers[0].data.data() + view.byteOffset + colour.byteOffset;
        for (size_t i = 0; i < t.points.size(); ++i) {
            EXPECT_EQ(bytes[4 * i], std::lround(level[i]));
            // Rounded to the nearest byte, not cut off: a position of 0.5 gives 127.5 and so 128.
            EXPECT_EQ(bytes[4 * i + 1], std::lround(position[i] * 255));
            EXPECT_EQ(bytes[4 * i + 2], std::lround(phase[i] * 255));
            EXPECT_EQ(bytes[4 * i + 3], 255);
        }

        // The trunk's base ring: the points at the ground.
        size_t base = 0;
        for (size_t i = 0; i < t.points.size(); ++i)
            if (t.points[i][1] == 0.0) {
                ++base;
                EXPECT_EQ(level[i], 0.0f);
                EXPECT_EQ(position[i], 0.0f);
            }
        // Three points are the fewest that close a ring. The count also keeps the loop above from
        // passing because no point lies exactly at height 0.
        EXPECT_GE(base, 3u);

        // One branch is one level and one phase: along it, the position grows with the
        // distance from its base.
        std::map<std::pair<float, float>, std::vector<size_t>> branches;
        // Grouping compares floats exactly, which works as long as each vertex of a branch carries
        // the very same level and phase. Two branches of one level that shared a phase would fall
        // into one group and be measured from a common start.
        for (size_t i = 0; i < t.points.size(); ++i) branches[{level[i], phase[i]}].push_back(i);
        // If the phase did not vary, there would be just one group for each level.
        EXPECT_GT(branches.size(), 10u);
        for (auto& [key, vertices] : branches) {
            // Puts the base first and the tip last, and brings vertices of equal position
            // together, on which the ring loop below relies.
            std::sort(vertices.begin(), vertices.end(), [&](size_t a, size_t b) { return position[a] < position[b]; });
            Point3 start{0, 0, 0};
            size_t n = 0;
            // The start is the mean of all vertices at the lowest position, the middle of the base
            // ring rather than a point on its rim. The first vertex matches itself, so n is at
            // least 1 and the division holds.
            for (size_t i : vertices)
                if (position[i] == position[vertices.front()]) {
                    for (size_t k = 0; k < 3; ++k) start[k] += t.points[i][k];
                    ++n;
                }
            for (double& s : start) s /= static_cast<double>(n);
            // Exact, not near: each branch has to use the whole range, whatever its length.
            EXPECT_EQ(position[vertices.front()], 0.0f) << "level " << key.first;
            EXPECT_EQ(position[vertices.back()], 1.0f) << "level " << key.first;
            // Both start below any real value, so the first ring is neither skipped nor failed:
            // its distance is at least 0 and the bound is -26.
            double last = -1;
            float last_position = -1;
            for (size_t i : vertices) {
                // One vertex stands for its ring; the others at the same position are passed over.
                if (position[i] == last_position) continue;
                // The ring's distance along a bent branch may fall short of a straight line's,
                // never below the last ring's by more than its radius.
                const double d = host::engine::Distance(t.points[i], start);
                EXPECT_GT(d, last - 25.0) << "level " << key.first << " position " << position[i];
                // Keeps the farthest distance so far, not the latest, so that small steps back
                // cannot add up. After 100, a ring at 80 passes and one at 70 fails, even if the
                // ring between them was at 80.
                last = std::max(last, d);
                last_position = position[i];
            }
        }
    }
}

TEST(EngineFiles, EmbeddedTexturesAreTheFilesBytes)
{
    TempFolder dir;
    ASSERT_EQ(Grow(dir, "tree.glb", {"--bark-texture", EngineFixture("bark.jpg")}).exit_code, 0);
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    // Follows a material by name to its texture, image and buffer view, and copies exactly the
    // view's bytes, without any padding after them. A material with no such texture has index -1,
    // which turns into a huge number as size_t and makes at() throw.
    auto bytes_of = [&](const std::string& material, bool normal) {
        for (const auto& m : model.materials)
            if (m.name == material) {
                const int texture = normal ? m.normalTexture.index : m.pbrMetallicRoughness.baseColorTexture.index;
                const auto& image = model.images.at(static_cast<size_t>(model.textures.at(static_cast<size_t>(texture)).source));
                const auto& view = model.bufferViews.at(static_cast<size_t>(image.bufferView));
                const auto* data = model.buffers[0].data.data() + view.byteOffset;
                return std::vector<uint8_t>(data, data + view.byteLength);
            }
        ADD_FAILURE() << "no material " << material;
        return std::vector<uint8_t>{};
    };
    // Equal bytes mean the JPEG was embedded as it is, not decoded and compressed again.
    EXPECT_EQ(bytes_of("tree", false), tolvo_test::ReadBytes(EngineFixture("bark.jpg")));
    EXPECT_EQ(bytes_of("leafs", false), tolvo_test::ReadBytes(DefaultTexture("tolvo_leaf.png")));
    for (const auto& m : model.materials) {
        if (m.name == "leafs") {
            // MASK makes a leaf's texels either opaque or absent, split at an alpha of 0.5, so
            // leaves need no sorting by depth as blending would.
            EXPECT_EQ(m.alphaMode, "MASK");
            EXPECT_DOUBLE_EQ(m.alphaCutoff, 0.5);
        }
        // The default normal map belongs to the default bark: a bark of one's own goes without.
        if (m.name == "tree") {
            EXPECT_EQ(m.normalTexture.index, -1);
        }
    }

    // A .gltf and an .obj name files beside them with the same bytes.
    ASSERT_EQ(Grow(dir, "tree.gltf", {"--leaf", EngineFixture("leaf_own.obj")}).exit_code, 0);
    // Parsed as plain JSON so that the names are seen as they are written, before any loader
    // resolves them.
    const json gltf = json::parse(tolvo_test::ReadText(dir.File("tree.gltf")));
    std::vector<std::string> uris;
    for (const json& image : gltf["images"]) uris.push_back(image["uri"]);
    // The comparison covers order and number as well: colour of the bark, its normal map, then the
    // leaf, each named after the output file.
    EXPECT_EQ(uris, (std::vector<std::string>{"tree_bark.png", "tree_bark_normal.png", "tree_leaf.png"}));
    EXPECT_EQ(tolvo_test::ReadBytes(dir.File("tree_leaf.png")), tolvo_test::ReadBytes(EngineFixture("leaf_own.png")))
        << "the leaf OBJ's own texture";
    EXPECT_EQ(tolvo_test::ReadBytes(dir.File("tree_bark.png")), tolvo_test::ReadBytes(DefaultTexture("tolvo_bark.png")));
    EXPECT_EQ(tolvo_test::ReadBytes(dir.File("tree_bark_normal.png")),
              tolvo_test::ReadBytes(DefaultTexture("tolvo_bark_normal.png")));

    ASSERT_EQ(Grow(dir, "tree.obj", {"--leaf-texture", EngineFixture("leaf_own.png")}).exit_code, 0);
    const std::string mtl = tolvo_test::ReadText(dir.File("tree.mtl"));
    // In an MTL file map_Kd is the colour texture and map_d the opacity; the leaf needs the second
    // to be cut out along its outline.
    EXPECT_NE(mtl.find("map_Kd tree_bark.png"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("map_d tree_leaf.png"), std::string::npos) << mtl;
    EXPECT_EQ(tolvo_test::ReadBytes(dir.File("tree_leaf.png")), tolvo_test::ReadBytes(EngineFixture("leaf_own.png")));
}

TEST(EngineFiles, DefaultFilesImportWithTheirNames)
{
    TempFolder dir;
    ASSERT_EQ(Grow(dir, "tree.glb", {}).exit_code, 0);
    ASSERT_EQ(Grow(dir, "tree.obj", {}).exit_code, 0);
    const tinygltf::Model model = tolvo_test::LoadGltf(dir.File("tree.glb"));
    ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
    const tinygltf::Node& root = model.nodes.at(static_cast<size_t>(model.scenes[0].nodes[0]));
    EXPECT_EQ(root.name, "Tolvo") << "the root, named after the generator object";
    // The root only groups: a negative mesh index means that it has none of its own.
    EXPECT_LT(root.mesh, 0);
    // Without levels of detail there is one pair, and its names carry no level suffix.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(Child(model, root, 0).name, "Tolvo");
    EXPECT_EQ(Child(model, root, 1).name, kLeaves);

    const auto assimp = tolvo_test::FindProgram("assimp");
    ASSERT_TRUE(assimp);
    const auto glb = RunProgram({*assimp, "info", dir.File("tree.glb")});
    // The pattern runs over three lines of assimp's node tree, so it checks the nesting and the
    // order of the meshes along with their names.
    EXPECT_NE(glb.out.find("Tolvo\n\xE2\x94\x9C\xE2\x95\xB4Tolvo (mesh 0)\n\xE2\x94\x94\xE2\x95\xB4" + kLeaves + " (mesh 1)"),
              std::string::npos)
        << glb.out;
    const auto obj = RunProgram({*assimp, "info", dir.File("tree.obj")});
    EXPECT_NE(obj.out.find("Tolvo (mesh 0)"), std::string::npos) << obj.out;
    EXPECT_NE(obj.out.find(kLeaves + " (mesh 1)"), std::string::npos) << obj.out;
}

// A request that has to fail. In the table, 2 is the exit code for options that are wrong in
// themselves or for the format, and 1 for a texture file that cannot be used.
struct RefusedCase {
    const char* name;
    const char* output;
    std::vector<std::string> args;
    int exit_code;
    // Part of the error output, enough to show that the refusal names the right cause.
    const char* says;

    friend std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }
};

class EngineRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(EngineRefusal, SaysWhyAndLeavesNoFile)
{
    const RefusedCase& c = GetParam();
    TempFolder dir;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a.rfind("fixture:", 0) == 0 ? EngineFixture(a.substr(8)) : a);
    const auto run = Grow(dir, c.output, args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The whole folder has to be empty, so a texture or material file written before the refusal
    // would fail the test too.
    EXPECT_TRUE(dir.Names().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EngineRefusal,
    ::testing::Values(RefusedCase{"five_levels", "tree.glb", {"--lod", "5"}, 2, "--lod"},
                      RefusedCase{"wind_in_obj", "tree.obj", {"--wind"}, 2, "OBJ"},
                      RefusedCase{"lod_in_dump", "tree.json", {"--lod", "1"}, 2, "JSON dump"},
                      RefusedCase{"bark_uv_kind", "tree.glb", {"--bark-uv", "polar"}, 2, "--bark-uv"},
                      RefusedCase{"missing_texture", "tree.glb", {"--bark-texture", "fixture:no-such.png"}, 1, "cannot read"},
                      RefusedCase{
                          "not_an_image", "tree.gltf", {"--leaf-texture", "fixture:not_an_image.png"}, 1, "no PNG or JPEG"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
