// The glTF exporter, read back with tinygltf: names, triangles, materials, coordinates,
// texture coordinates, shared and split vertices, and faces that face outward.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "host/io/OutputFiles.h"
#include "host/model/ConsumedTree.h"
#include "host/io/GltfWriter.h"
#include "tests/support/InProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"
#include "host/engine/Tangents.h"
#include "host/io/TextureFile.h"
#include "host/engine/ZeroArea.h"
#include "host/io/MaterialTextures.h"
#include "host/generate/Generator.h"

namespace {

using tolvo_test::FindNode;
using tolvo_test::FloatsOf;
using tolvo_test::IndicesOf;
using tolvo_test::LoadGltf;
using tolvo_test::TempFolder;

const char* const kLeaves = "Bl\xC3\xA4tter";

// The options of a plain .glb or .gltf file at `path`.
host::io::GltfOptions OptionsFor(const std::string& path, bool binary)
{
    host::io::GltfOptions options;
    options.path = path;
    options.binary = binary;
    return options;
}

// Writes `root` and reads it back.
tinygltf::Model RoundTrip(const host::Object& root, const TempFolder& dir, bool binary = true)
{
    const std::string path = dir.File(binary ? "tree.glb" : "tree.gltf");
    host::io::OutputFiles files;
    const auto written = host::io::WriteGltf(root, OptionsFor(path, binary), files);
    EXPECT_TRUE(written.ok()) << written.error();
    std::string error;
    EXPECT_TRUE(files.Commit(&error)) << error;
    return LoadGltf(path);
}

// A null object holding one polygon object, as a build's result does.
std::unique_ptr<host::Object> Holding(std::unique_ptr<host::PolygonObject> object)
{
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(std::move(object));
    return root;
}

void AddPhong(host::Object& object, double degrees)
{
    object.AttachTag(std::make_unique<host::PhongTag>(true, true, static_cast<TvReal>(degrees * 3.14159265358979323846 / 180)));
}

// A shape with a phong tag of 80 degrees, written alone and read back.
tinygltf::Model RoundTripShape(const std::vector<TvVector>& points, const std::vector<TvPolygon>& polygons,
                               const std::vector<TvUVWQuad>& uvw, const TempFolder& dir)
{
    auto shape = tolvo_test::MakeShape(points, polygons, uvw);
    AddPhong(*shape, 80);
    const auto root = Holding(std::move(shape));
    return RoundTrip(*root, dir);
}

size_t Triangles(const tinygltf::Model& model, const tinygltf::Mesh& mesh)
{
    size_t n = 0;
    for (const auto& p : mesh.primitives) n += model.accessors[static_cast<size_t>(p.indices)].count / 3;
    return n;
}

TEST(GltfWriter, DefaultTreeHasNamedWoodAndLeavesWithTheirMaterials)
{
    const auto tree = tolvo_test::GrowInProcess();
    ASSERT_NE(tree.result, nullptr);
    TempFolder dir;
    const tinygltf::Model model = RoundTrip(*tree.result, dir);

    // The nameless result stands for the scene: its two children are the scene's nodes.
    ASSERT_EQ(model.scenes.size(), 1u);
    ASSERT_EQ(model.scenes[0].nodes.size(), 2u);
    EXPECT_EQ(model.nodes[static_cast<size_t>(model.scenes[0].nodes[0])].name, "Tolvo");
    EXPECT_EQ(model.nodes[static_cast<size_t>(model.scenes[0].nodes[1])].name, kLeaves);

    const auto* wood = dynamic_cast<const host::PolygonObject*>(tree.result->children()[0].get());
    const auto* leaves = dynamic_cast<const host::PolygonObject*>(tree.result->children()[1].get());
    for (const auto& [name, object, material, double_sided] :
         {std::tuple{"Tolvo", wood, "tree", false}, std::tuple{kLeaves, leaves, "leafs", true}}) {
        const tinygltf::Node* node = FindNode(model, name);
        ASSERT_NE(node, nullptr) << name;
        const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(node->mesh)];
        ASSERT_EQ(mesh.primitives.size(), 1u) << name;
        const tinygltf::Material& m = model.materials[static_cast<size_t>(mesh.primitives[0].material)];
        EXPECT_EQ(m.name, material);
        EXPECT_EQ(m.doubleSided, double_sided) << name;
        // Every triangle but those without area (the collapsed tips of the branches).
        size_t expected = 0;
        const std::span<const TvVector> points(object->points().data(), object->points().size());
        for (size_t i = 0; i < object->polygons().size(); ++i) {
            const uint8_t mask = host::engine::TrianglesWithArea(points, object->polygons()[i]);
            expected += host::engine::CountTriangles(std::span<const uint8_t>(&mask, 1));
        }
        EXPECT_EQ(Triangles(model, mesh), expected) << name;
    }
}

// Writes `root` with `options`, the tree given up to the writer (as the command line gives it
// up: a ConsumedTree) or read only. A tree given up comes back as the writer left it.
void WriteLettingGo(std::unique_ptr<host::Object>& root, const host::io::GltfOptions& options, bool let_go)
{
    host::io::OutputFiles files;
    if (let_go) {
        host::ConsumedTree consumed(std::move(root));
        const auto written = host::io::WriteGltf(consumed, options, files);
        EXPECT_TRUE(written.ok()) << written.error();
        root = consumed.Release();
    } else {
        const auto written = host::io::WriteGltf(*root, options, files);
        EXPECT_TRUE(written.ok()) << written.error();
    }
    std::string error;
    EXPECT_TRUE(files.Commit(&error)) << error;
}

// The bytes of `root` written as `name` in `dir`, the writer letting go of the tree or not.
std::string WrittenBytes(std::unique_ptr<host::Object>& root, const TempFolder& dir, const std::string& name, bool let_go)
{
    WriteLettingGo(root, OptionsFor(dir.File(name), name.ends_with(".glb")), let_go);
    std::ifstream in(dir.File(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!name.ends_with(".glb")) bytes << std::ifstream(dir.File(host::io::GltfBufferPath(name)), std::ios::binary).rdbuf();
    return bytes.str();
}

// Every polygon object below `object` (and it) holds nothing any more.
void ExpectEmpty(const host::Object& object)
{
    if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(&object)) {
        EXPECT_EQ(mesh->points().size(), 0u) << object.name();
        EXPECT_EQ(mesh->polygons().size(), 0u) << object.name();
        for (const auto& tag : object.tags()) {
            if (const auto* uvw = dynamic_cast<const host::UVWTag*>(tag.get())) {
                EXPECT_EQ(uvw->quads().size(), 0u);
            }
        }
    }
    for (const auto& child : object.children()) ExpectEmpty(*child);
}

// Four quads, two in a selection of the wood, one of the leaves, one in none: three groups of
// one object, the first two made before the last, which lets the mesh go.
std::unique_ptr<host::Object> ThreeGroupsAndAChild()
{
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons;
    std::vector<TvUVWQuad> uvw;
    for (int32_t i = 0; i < 4; ++i) {
        const auto x = static_cast<TvReal>(i);
        points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0.5}, {x, 1, 0}});
        polygons.push_back({4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3});
        uvw.push_back({{0, 0, 0}, {0.25f * x, 0, 0}, {0.25f * x, 1, 0}, {0, 1, 0}});
    }
    auto shape = tolvo_test::MakeShape(points, polygons, uvw);
    shape->set_name("shape");
    AddPhong(*shape, 80);
    auto wood = std::make_unique<host::SelectionTag>();
    wood->set_name("tree");
    wood->select().Add(0);
    wood->select().Add(1);
    auto leaves = std::make_unique<host::SelectionTag>();
    leaves->set_name("leafs");
    leaves->select().Add(2);
    shape->AttachTag(std::move(wood));
    shape->AttachTag(std::move(leaves));
    auto child = tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}});
    child->set_name("child");
    shape->AppendChild(std::move(child));
    return Holding(std::move(shape));
}

TEST(GltfWriter, LettingGoOfTheTreeWritesTheSameBytesAndLeavesItsObjectsEmpty)
{
    const auto tree = tolvo_test::GrowInProcess(tolvo_test::EditionHasRoots() ? nlohmann::json{{"ROOT_ENABLE", true}}
                                                                              : nlohmann::json::object());
    ASSERT_NE(tree.result, nullptr);
    for (const char* name : {"tree.glb", "tree.gltf"}) {
        SCOPED_TRACE(name);
        for (const bool grown : {true, false}) {
            // A build's result, as the command line lets go of it; and a shape of several groups.
            if (grown) {
                ASSERT_NE(host::BuildGenerator(*tree.generator), nullptr);
            }
            std::unique_ptr<host::Object> root = grown ? tree.generator->TakeCache() : ThreeGroupsAndAChild();
            TempFolder dir;
            const std::string kept = WrittenBytes(root, dir, name, false);
            const std::string let_go = WrittenBytes(root, dir, name, true);
            EXPECT_GT(kept.size(), 1000u);
            EXPECT_TRUE(kept == let_go) << (grown ? "grown tree" : "three groups");
            ExpectEmpty(*root);
            if (grown) tree.generator->MarkDataChanged(); // the next pass grows it again
        }
    }
}

TEST(GltfWriter, QuadBecomesTwoTrianglesAndRepeatedCornerOne)
{
    auto shape = tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 3}, {1, 4, 2, 2}});
    const auto root = Holding(std::move(shape));
    TempFolder dir;
    const tinygltf::Model model = RoundTrip(*root, dir);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(Triangles(model, model.meshes[0]), 3u);
    const auto& primitive = model.meshes[0].primitives[0];
    EXPECT_EQ(model.materials[static_cast<size_t>(primitive.material)].name, "default") << "polygons in no selection";
    EXPECT_EQ(primitive.attributes.count("TEXCOORD_0"), 0u) << "no UVW tag, no texture coordinates";
}

TEST(GltfWriter, ZIsNegatedAndWindingReversedSoFacesKeepTheirSide)
{
    // Seen from -Z in the host (its front view), this quad runs clockwise: the host's front
    // side faces -Z. In glTF, -Z becomes +Z, and the front must face +Z, counter-clockwise.
    auto shape = tolvo_test::MakeShape({{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}}, {{0, 1, 2, 3}});
    const auto root = Holding(std::move(shape));
    TempFolder dir;
    const tinygltf::Model model = RoundTrip(*root, dir);
    const auto& primitive = model.meshes[0].primitives[0];
    const std::vector<float> positions = FloatsOf(model, primitive.attributes.at("POSITION"));
    const std::vector<uint32_t> indices = IndicesOf(model, primitive.indices);
    for (size_t i = 2; i < positions.size(); i += 3) EXPECT_EQ(positions[i], -5.0f);
    for (size_t t = 0; t < indices.size(); t += 3) {
        auto p = [&](size_t k, int axis) { return positions[indices[t + k] * 3 + static_cast<size_t>(axis)]; };
        const double ux = p(1, 0) - p(0, 0), uy = p(1, 1) - p(0, 1);
        const double vx = p(2, 0) - p(0, 0), vy = p(2, 1) - p(0, 1);
        EXPECT_GT(ux * vy - uy * vx, 0) << "triangle " << t / 3 << " runs clockwise seen from +Z";
    }
    const std::vector<float> normals = FloatsOf(model, primitive.attributes.at("NORMAL"));
    for (size_t i = 2; i < normals.size(); i += 3) EXPECT_FLOAT_EQ(normals[i], 1.0f);
}

TEST(GltfWriter, TrunkTrianglesFaceAwayFromItsAxis)
{
    const auto tree = tolvo_test::GrowInProcess({{"TREE_LEVELS", 1},
                                                 {"TREE_BRANCHES", 0},
                                                 {"TREE_JITTER", 0.0},
                                                 {"TREE_BEND_X", 0.0},
                                                 {"TREE_BEND_Z", 0.0},
                                                 {"TREE_GRAVITY", 0.0}});
    ASSERT_NE(tree.result, nullptr);
    TempFolder dir;
    const tinygltf::Model model = RoundTrip(*tree.result, dir);
    const tinygltf::Node* wood = FindNode(model, "Tolvo");
    ASSERT_NE(wood, nullptr);
    size_t checked = 0;
    for (const auto& primitive : model.meshes[static_cast<size_t>(wood->mesh)].primitives) {
        const std::vector<float> positions = FloatsOf(model, primitive.attributes.at("POSITION"));
        const std::vector<float> normals = FloatsOf(model, primitive.attributes.at("NORMAL"));
        const std::vector<uint32_t> indices = IndicesOf(model, primitive.indices);
        for (size_t t = 0; t < indices.size(); t += 3) {
            double p[3][3];
            for (size_t k = 0; k < 3; ++k)
                for (size_t a = 0; a < 3; ++a) p[k][a] = positions[indices[t + k] * 3 + a];
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length < 1e-9) continue; // no area, no side
            const double cx = (p[0][0] + p[1][0] + p[2][0]) / 3, cz = (p[0][2] + p[1][2] + p[2][2]) / 3;
            EXPECT_GT((n[0] * cx + n[2] * cz) / length, 0) << "triangle " << t / 3 << " faces the axis";
            for (size_t k = 0; k < 3; ++k) {
                const size_t i = indices[t + k] * 3;
                if (std::hypot(p[k][0], p[k][2]) < 1e-6) continue; // the tip, on the axis itself
                EXPECT_GT(normals[i] * p[k][0] + normals[i + 2] * p[k][2], 0) << "shading normal of triangle " << t / 3;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(GltfWriter, VerticesAreSharedWhereEverythingIsEqualAndSplitWhereTextureCoordinatesDiffer)
{
    // Two coplanar quads sharing an edge (points 1 and 2).
    const std::vector<TvVector> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    const std::vector<TvPolygon> polygons{{0, 1, 2, 3}, {1, 4, 5, 2}};
    const TvUVWQuad left{{0, 1, 0}, {0.5, 1, 0}, {0.5, 0, 0}, {0, 0, 0}};
    const TvUVWQuad continuous{{0.5, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0.5, 0, 0}};
    const TvUVWQuad seam{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const auto& [right, expected] : {std::pair{continuous, 6u}, std::pair{seam, 8u}}) {
        TempFolder dir;
        const tinygltf::Model model = RoundTripShape(points, polygons, {left, right}, dir);
        const auto& primitive = model.meshes[0].primitives[0];
        EXPECT_EQ(model.accessors[static_cast<size_t>(primitive.attributes.at("POSITION"))].count, expected);
        const std::vector<float> uv = FloatsOf(model, primitive.attributes.at("TEXCOORD_0"));
        const std::vector<float> xyz = FloatsOf(model, primitive.attributes.at("POSITION"));
        // Point 0 (0, 0, 0) carries the host's (u, v) of the left quad's corner a unchanged.
        for (size_t i = 0; i < xyz.size() / 3; ++i)
            if (xyz[3 * i] == 0 && xyz[3 * i + 1] == 0) {
                EXPECT_EQ(uv[2 * i], 0.0f);
                EXPECT_EQ(uv[2 * i + 1], 1.0f);
            }
    }
}

// A shape whose polygons all stand on the same four points: each quad with texture
// coordinates of its own makes four vertices of its own, and quads that agree in everything
// share theirs, however many there are.
TEST(GltfWriter, ManyQuadsOnTheSameFourPointsSplitByWhatTheyCarry)
{
    constexpr int kQuads = 6000;
    const std::vector<TvVector> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<TvPolygon> polygons(kQuads, TvPolygon{0, 1, 2, 3});
    std::vector<TvUVWQuad> own, shared;
    for (int i = 0; i < kQuads; ++i) {
        const TvReal u = static_cast<TvReal>(i) / kQuads;
        own.push_back({{u, 0, 0}, {u, 1, 0}, {u, 0.5, 0}, {u, 0.25, 0}});
        shared.push_back({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    }
    for (const auto& [uvw, expected] : {std::pair{own, 4u * kQuads}, std::pair{shared, 4u}}) {
        TempFolder dir;
        const tinygltf::Model model = RoundTripShape(points, polygons, uvw, dir);
        const auto& primitive = model.meshes[0].primitives[0];
        EXPECT_EQ(model.accessors[static_cast<size_t>(primitive.attributes.at("POSITION"))].count, expected);
        const std::vector<uint32_t> indices = IndicesOf(model, primitive.indices);
        ASSERT_EQ(indices.size(), 6u * kQuads);
        const std::vector<float> uv = FloatsOf(model, primitive.attributes.at("TEXCOORD_0"));
        // The first triangle of quad i: its corner a carries the quad's own u.
        for (size_t i = 0; i < kQuads; i += 997)
            EXPECT_EQ(uv[2 * indices[6 * i]], static_cast<float>(uvw[i].a.x)) << "quad " << i;
    }
}

TEST(GltfWriter, EdgeBeyondThePhongAngleIsSplit)
{
    // Two quads meeting at a right angle along points 1 and 2.
    const std::vector<TvVector> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
    const std::vector<TvPolygon> polygons{{0, 1, 2, 3}, {1, 4, 5, 2}};
    for (const auto& [angle, expected] : {std::pair{80.0, 8u}, std::pair{100.0, 6u}}) {
        auto shape = tolvo_test::MakeShape(points, polygons);
        AddPhong(*shape, angle);
        const auto root = Holding(std::move(shape));
        TempFolder dir;
        const tinygltf::Model model = RoundTrip(*root, dir);
        EXPECT_EQ(model.accessors[static_cast<size_t>(model.meshes[0].primitives[0].attributes.at("POSITION"))].count, expected)
            << "phong angle " << angle;
    }
}

TEST(GltfWriter, TextGltfNamesItsBufferFileBesideIt)
{
    const auto tree = tolvo_test::GrowInProcess();
    TempFolder dir;
    const std::string path = dir.File("my tree.gltf");
    host::io::OutputFiles files;
    ASSERT_TRUE(host::io::WriteGltf(*tree.result, OptionsFor(path, false), files).ok());
    std::string error;
    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"my tree.bin", "my tree.gltf"}));
    const std::string text = tolvo_test::ReadText(path);
    EXPECT_NE(text.find("\"uri\": \"my%20tree.bin\""), std::string::npos);
    EXPECT_EQ(text.find("base64"), std::string::npos) << "the buffer belongs in the .bin file";
    const tinygltf::Model model = LoadGltf(path);
    EXPECT_NE(FindNode(model, kLeaves), nullptr);
}

TEST(GltfWriter, ObjectWithoutPolygonsBecomesANodeWithoutMesh)
{
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    auto empty = host::PolygonObject::Make(0, 0);
    empty->set_name("Tolvo");
    root->AppendChild(std::move(empty));
    TempFolder dir;
    const tinygltf::Model model = RoundTrip(*root, dir);
    ASSERT_NE(FindNode(model, "Tolvo"), nullptr);
    EXPECT_EQ(FindNode(model, "Tolvo")->mesh, -1);
    EXPECT_TRUE(model.meshes.empty());
    EXPECT_TRUE(model.buffers.empty());

    const auto nothing = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    const tinygltf::Model bare = RoundTrip(*nothing, dir);
    EXPECT_TRUE(bare.nodes.empty());
    EXPECT_TRUE(bare.scenes.empty()) << "a scene needs a node";
}

TEST(GltfWriter, PolygonNamingAMissingPointIsRefused)
{
    auto shape = tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 7, 7}});
    shape->set_name("leaf");
    const auto root = Holding(std::move(shape));
    TempFolder dir;
    host::io::OutputFiles files;
    const auto written = host::io::WriteGltf(*root, OptionsFor(dir.File("tree.glb"), true), files);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "polygon 0 of \"leaf\" names point 7, which the object does not have");
    EXPECT_TRUE(dir.Names().empty());
}

host::io::TextureFile FixtureTexture(const char* name)
{
    std::string error;
    auto read = host::io::ReadTextureFile(std::string(TOLVO_TEST_FIXTURES) + "/engine/" + name, &error);
    EXPECT_TRUE(read) << error;
    return read ? std::move(*read) : host::io::TextureFile{};
}

// A strip of `quads` quads with a phong tag, all in the bark's selection, or the leaves' where
// k is 1.
std::unique_ptr<host::PolygonObject> SelectedStrip(int quads, int k)
{
    auto made = tolvo_test::MakeStrip(quads, k);
    AddPhong(*made, 80);
    auto selection = std::make_unique<host::SelectionTag>();
    selection->set_name(k == 1 ? "leafs" : "tree");
    for (int i = 0; i < quads; ++i) selection->select().Add(i);
    made->AttachTag(std::move(selection));
    return made;
}

// Writes `root` as a .glb with textures, letting go of it or not, and reads it back.
tinygltf::Model WriteTextured(std::unique_ptr<host::Object> root, const TempFolder& dir,
                              const host::io::MaterialTextures& textures, bool let_go)
{
    host::io::GltfOptions options = OptionsFor(dir.File("tree.glb"), true);
    options.textures = &textures;
    WriteLettingGo(root, options, let_go);
    return LoadGltf(options.path);
}

// The meshes are made, and laid out after in order: small ones one after another, large ones
// two at a time, the second beside the first; a large primitive's tangents are made while the
// file is written. A file of several meshes must hold each as a file of it alone does, every
// textured mesh with the tangents of its vertices, and the images of a mesh's materials before
// its views, where the mesh that first takes them puts them. The tree of several is let go of
// as it is written (its texture coordinates taken over by the writer), the single ones not.
struct SeveralMeshes {
    const char* name;
    int quads; // of the first strip; each next one has 300 more
};

class GltfSeveralMeshes : public ::testing::TestWithParam<SeveralMeshes> {};

TEST_P(GltfSeveralMeshes, EveryMeshIsWrittenAsItIsAlone)
{
    host::io::MaterialTextures textures;
    textures.bark = FixtureTexture("bark.jpg");
    textures.bark_normal = FixtureTexture("leaf_own.png");
    textures.leaf = FixtureTexture("leaf_own.png");
    // Strips of different lengths and bends, the middle one of the leaves' material.
    auto strip = [](int k) { return SelectedStrip(GetParam().quads + 300 * k, k); };

    constexpr int kStrips = 3;
    auto all = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    for (int k = 0; k < kStrips; ++k) all->AppendChild(strip(k));
    TempFolder dir;
    const tinygltf::Model together = WriteTextured(std::move(all), dir, textures, true);
    ASSERT_EQ(together.meshes.size(), static_cast<size_t>(kStrips));
    std::vector<size_t> first_view; // of each mesh, in the buffer
    for (int k = 0; k < kStrips; ++k) {
        SCOPED_TRACE("strip " + std::to_string(k));
        TempFolder own;
        const tinygltf::Model alone = WriteTextured(Holding(strip(k)), own, textures, false);
        ASSERT_EQ(alone.meshes.size(), 1u);
        const tinygltf::Primitive& p = together.meshes[static_cast<size_t>(k)].primitives.at(0);
        const tinygltf::Primitive& q = alone.meshes[0].primitives.at(0);
        ASSERT_EQ(p.attributes.size(), q.attributes.size());
        for (const auto& [name, accessor] : q.attributes) {
            ASSERT_TRUE(p.attributes.count(name)) << name;
            EXPECT_EQ(FloatsOf(together, p.attributes.at(name)), FloatsOf(alone, accessor)) << name;
        }
        const std::vector<uint32_t> indices = IndicesOf(together, p.indices);
        EXPECT_EQ(indices, IndicesOf(alone, q.indices));
        EXPECT_EQ(together.materials.at(static_cast<size_t>(p.material)).name,
                  alone.materials.at(static_cast<size_t>(q.material)).name);
        ASSERT_EQ(p.attributes.count("TANGENT"), k == 1 ? 0u : 1u);
        if (k != 1) {
            auto floats = [&](const char* name) { return FloatsOf(together, p.attributes.at(name)); };
            const std::vector<float> positions = floats("POSITION"), normals = floats("NORMAL"), uvs = floats("TEXCOORD_0");
            const auto expected = host::engine::VertexTangents(positions, normals, uvs, indices);
            EXPECT_EQ(floats("TANGENT"), std::vector<float>(expected.begin(), expected.end()));
        }
        const int position_view = together.accessors.at(static_cast<size_t>(p.attributes.at("POSITION"))).bufferView;
        first_view.push_back(together.bufferViews.at(static_cast<size_t>(position_view)).byteOffset);
    }
    // The bark and its normal map come with the first strip, the leaf with the second.
    ASSERT_EQ(together.images.size(), 3u);
    std::vector<size_t> image_at;
    for (const auto& image : together.images)
        image_at.push_back(together.bufferViews.at(static_cast<size_t>(image.bufferView)).byteOffset);
    EXPECT_LT(image_at[0], image_at[1]);
    EXPECT_LT(image_at[1], first_view[0]);
    EXPECT_LT(first_view[0], image_at[2]);
    EXPECT_LT(image_at[2], first_view[1]);
    EXPECT_LT(first_view[1], first_view[2]);
}

// Small: made one after another, tangents at once. Large: two strips made side by side, each of
// more than 65,535 vertices (their tangents made while the file is written), their texture
// coordinates in host arrays of blocks of their own.
INSTANTIATE_TEST_SUITE_P(Sizes, GltfSeveralMeshes, ::testing::Values(SeveralMeshes{"small", 500}, SeveralMeshes{"large", 70000}),
                         [](const auto& test) { return std::string(test.param.name); });

// Two large meshes are made side by side: where one cannot be written, the file fails with
// the reason of the first in order that cannot, and leaves no file.
TEST(GltfWriter, OfTwoLargeMeshesTheFirstThatCannotBeWrittenNamesTheFailure)
{
    struct Case {
        bool first_bad, second_bad;
        const char* named;
    };
    for (const Case& c : {Case{false, true, "strip 1"}, Case{true, true, "strip 0"}, Case{true, false, "strip 0"}}) {
        SCOPED_TRACE(c.named + std::string(c.first_bad ? " first bad" : "") + (c.second_bad ? " second bad" : ""));
        auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
        size_t bad_point = 0;
        for (int k = 0; k < 2; ++k) {
            auto strip = SelectedStrip(40000, k);
            // A coordinate that is no number, near the end of the strip.
            bad_point = strip->points().size() - 3;
            if (k == 0 ? c.first_bad : c.second_bad) strip->points()[bad_point].y = std::numeric_limits<TvReal>::quiet_NaN();
            root->AppendChild(std::move(strip));
        }
        TempFolder dir;
        host::io::OutputFiles files;
        host::ConsumedTree consumed(std::move(root));
        const auto written = host::io::WriteGltf(consumed, OptionsFor(dir.File("tree.glb"), true), files);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), "point " + std::to_string(bad_point) + " of \"" + c.named + "\" is not a finite number");
        EXPECT_TRUE(dir.Names().empty());
    }
}

} // namespace
