// The OBJ exporter: objects, materials, converted coordinates and texture coordinates, and
// faces as quads and triangles.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/InProcess.h"
#include "host/io/OutputFiles.h"
#include "host/io/NumberText.h"
#include "host/io/ObjWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"
#include "host/engine/ZeroArea.h"

namespace {

using tolvo_test::TempFolder;

const char* const kLeaves = "Bl\xC3\xA4tter";

struct ObjFile {
    std::vector<std::string> lines;
    // Per object: its v lines and its faces' corner counts.
    std::map<std::string, std::vector<std::string>> vertices;
    std::map<std::string, std::vector<size_t>> faces;
    std::vector<std::string> materials_used;
};

ObjFile Parse(const std::string& text)
{
    ObjFile f;
    std::istringstream in(text);
    std::string line, object;
    while (std::getline(in, line)) {
        f.lines.push_back(line);
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "o") object = line.substr(2);
        else if (head == "v") f.vertices[object].push_back(line.substr(2));
        else if (head == "usemtl") f.materials_used.push_back(line.substr(7));
        else if (head == "f") {
            size_t n = 0;
            std::string corner;
            while (words >> corner) ++n;
            f.faces[object].push_back(n);
        }
    }
    return f;
}

std::string Export(const host::Object& root, const TempFolder& dir)
{
    host::io::OutputFiles files;
    const auto written = host::io::WriteObj(root, {dir.File("tree.obj")}, files);
    EXPECT_TRUE(written.ok()) << written.error();
    std::string error;
    EXPECT_TRUE(files.Commit(&error)) << error;
    return tolvo_test::ReadText(dir.File("tree.obj"));
}

TEST(ObjWriter, DefaultTreeHasAnObjectPerMeshAndAMaterialPerSelection)
{
    const auto tree = tolvo_test::GrowInProcess();
    ASSERT_NE(tree.result, nullptr);
    TempFolder dir;
    const ObjFile obj = Parse(Export(*tree.result, dir));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"tree.mtl", "tree.obj"}));
    EXPECT_EQ(obj.lines[1], "mtllib tree.mtl");
    EXPECT_EQ(obj.materials_used, (std::vector<std::string>{"tree", "leafs"}));

    for (const auto& child : tree.result->children()) {
        const auto& mesh = dynamic_cast<const host::PolygonObject&>(*child);
        ASSERT_EQ(obj.vertices.at(child->name()).size(), mesh.points().size()) << child->name();
        const auto& faces = obj.faces.at(child->name());
        ASSERT_EQ(faces.size(), mesh.polygons().size()) << child->name();
        // A quad with a triangle without area (a branch's tip) is written as its other triangle.
        const std::span<const TvVector> points(mesh.points().data(), mesh.points().size());
        for (size_t i = 0; i < faces.size(); ++i) {
            const bool whole = host::engine::TrianglesWithArea(points, mesh.polygons()[i]) ==
                               (host::engine::kFirstTriangle | host::engine::kSecondTriangle);
            EXPECT_EQ(faces[i], mesh.polygons()[i].c == mesh.polygons()[i].d || !whole ? 3u : 4u)
                << child->name() << " face " << i;
        }
    }
    EXPECT_TRUE(obj.faces.count(kLeaves));

    const std::string mtl = tolvo_test::ReadText(dir.File("tree.mtl"));
    EXPECT_NE(mtl.find("newmtl tree\n"), std::string::npos);
    EXPECT_NE(mtl.find("newmtl leafs\n"), std::string::npos);
}

TEST(ObjWriter, PointsAndTextureCoordinatesAreConvertedForARightHandedFile)
{
    auto shape = tolvo_test::MakeShape({{1.5, 2, 3}, {4, 5, -6}, {7, 8, 0}}, {{0, 1, 2, 2}},
                                       {{{0.25, 0.75, 0}, {1, 1, 0}, {0, 0.5, 0}, {0, 0.5, 0}}});
    shape->set_name("shape");
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(std::move(shape));
    TempFolder dir;
    const ObjFile obj = Parse(Export(*root, dir));
    EXPECT_EQ(obj.vertices.at("shape"), (std::vector<std::string>{"1.5 2 -3", "4 5 6", "7 8 0"}));
    std::vector<std::string> vt, faces;
    for (const std::string& line : obj.lines) {
        if (line.rfind("vt ", 0) == 0) vt.push_back(line);
        if (line.rfind("f ", 0) == 0) faces.push_back(line);
    }
    // The triangle (a, b, c) runs (a, c, b) in the file; v counts up from the image's bottom.
    EXPECT_EQ(vt, (std::vector<std::string>{"vt 0.25 0.25", "vt 0 0.5", "vt 1 0"}));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0], "f 1/1/1 3/2/1 2/3/1");
}

// A strip of quads long enough to be numbered on several threads, its texture coordinates
// and its normals repeating all along it, so that the same values come back in every slice.
TEST(ObjWriter, SharedValuesAreNumberedInTheOrderTheyFirstComeAcrossALongMesh)
{
    constexpr int kQuads = 20000;
    std::vector<TvVector> points;
    for (int j = 0; j <= kQuads; ++j) {
        const auto height = static_cast<TvReal>(j % 4 == 3 ? -1 : j % 4); // 0 1 2 -1 0 1 2 -1 ...
        points.push_back({static_cast<TvReal>(j), height, 0});
        points.push_back({static_cast<TvReal>(j), height, 1});
    }
    std::vector<TvPolygon> polygons;
    std::vector<TvUVWQuad> uvw;
    for (int i = 0; i < kQuads; ++i) {
        polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
        const auto u = static_cast<TvReal>(i % 5) / 8;
        uvw.push_back({{u, 0, 0}, {u, 0.25, 0}, {u, 0.5, 0}, {u, 0.75, 0}});
    }
    auto shape = tolvo_test::MakeShape(points, polygons, uvw);
    shape->set_name("strip");
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(std::move(shape));
    TempFolder dir;
    const ObjFile obj = Parse(Export(*root, dir));

    std::vector<std::string> vt, vn;
    std::vector<std::vector<std::array<size_t, 3>>> faces;
    for (const std::string& line : obj.lines) {
        if (line.rfind("vt ", 0) == 0) vt.push_back(line.substr(3));
        if (line.rfind("vn ", 0) == 0) vn.push_back(line.substr(3));
        if (line.rfind("f ", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::vector<std::array<size_t, 3>> corners;
            for (std::string corner; words >> corner;) {
                std::array<size_t, 3> numbers{};
                char slash = 0;
                std::istringstream(corner) >> numbers[0] >> slash >> numbers[1] >> slash >> numbers[2];
                corners.push_back(numbers);
            }
            faces.push_back(corners);
        }
    }
    ASSERT_EQ(faces.size(), static_cast<size_t>(kQuads));
    // Each value once: five columns of u, four rows of v; the normals of a profile that
    // repeats every four quads.
    EXPECT_EQ(vt.size(), 20u);
    EXPECT_EQ(std::set<std::string>(vt.begin(), vt.end()).size(), vt.size());
    EXPECT_EQ(std::set<std::string>(vn.begin(), vn.end()).size(), vn.size());
    EXPECT_LE(vn.size(), 64u);
    // Numbered as they first come, corner after corner.
    size_t next_vt = 1, next_vn = 1;
    for (size_t i = 0; i < faces.size(); ++i) {
        ASSERT_EQ(faces[i].size(), 4u) << "face " << i;
        std::set<std::string> uvs;
        for (const auto& [v, t, n] : faces[i]) {
            ASSERT_TRUE(t >= 1 && t <= vt.size() && n >= 1 && n <= vn.size()) << "face " << i;
            if (t == next_vt) ++next_vt;
            EXPECT_LT(t, next_vt) << "face " << i;
            if (n == next_vn) ++next_vn;
            EXPECT_LT(n, next_vn) << "face " << i;
            uvs.insert(vt[t - 1]);
        }
        // The polygon's own texture coordinates, v turned upward.
        const std::string u = host::io::ShortestText(static_cast<TvReal>(i % 5) / 8);
        EXPECT_EQ(uvs, (std::set<std::string>{u + " 1", u + " 0.75", u + " 0.5", u + " 0.25"})) << "face " << i;
    }
    EXPECT_EQ(next_vt, vt.size() + 1);
    EXPECT_EQ(next_vn, vn.size() + 1);
}

// Per object of a file: its v, vt and vn lines, and its faces with every number less the
// count of its kind before the object, so that a file holding several objects can be
// compared with files of each alone.
std::vector<std::vector<std::string>> ObjectsOf(const std::string& text)
{
    std::vector<std::vector<std::string>> objects;
    std::array<size_t, 3> before{}, seen{}; // v, vt and vn lines before the object, and so far
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "o") {
            before = seen;
            objects.emplace_back();
            continue;
        }
        if (objects.empty()) continue;
        if (head == "v" || head == "vt" || head == "vn") {
            ++seen[head == "v" ? 0 : head == "vt" ? 1 : 2];
            objects.back().push_back(line);
        } else if (head == "f") {
            std::string face = "f";
            for (std::string corner; words >> corner;) {
                std::istringstream numbers(corner);
                face += ' ';
                std::string number;
                for (size_t k = 0; std::getline(numbers, number, '/'); ++k) {
                    if (k != 0) face += '/';
                    if (!number.empty()) face += std::to_string(std::stoul(number) - before[k]);
                }
            }
            objects.back().push_back(face);
        }
    }
    return objects;
}

// Each object is made ready for its lines while the one before is written: in a file of
// several objects each must come out as a file of it alone holds it, its numbers counted on
// from those before it.
TEST(ObjWriter, EveryObjectOfSeveralIsWrittenAsItIsAlone)
{
    // Strips of quads of different lengths, bends and texture coordinates.
    auto shape = [](int k) { return tolvo_test::MakeStrip(3000 + 1000 * k, k); };
    constexpr int kShapes = 3;
    auto all = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    for (int k = 0; k < kShapes; ++k) all->AppendChild(shape(k));
    TempFolder dir;
    const auto together = ObjectsOf(Export(*all, dir));
    ASSERT_EQ(together.size(), static_cast<size_t>(kShapes));
    for (int k = 0; k < kShapes; ++k) {
        auto alone = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
        alone->AppendChild(shape(k));
        TempFolder own;
        const auto lone = ObjectsOf(Export(*alone, own));
        ASSERT_EQ(lone.size(), 1u);
        EXPECT_EQ(together[static_cast<size_t>(k)], lone[0]) << "strip " << k;
    }
}

// The objects after the first are made ready while the first is written: one that cannot be
// written still fails the file, with its reason, and leaves no file.
TEST(ObjWriter, AnObjectAfterTheFirstThatCannotBeWrittenFailsTheFile)
{
    auto good = tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}});
    good->set_name("stem");
    auto bad = tolvo_test::MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 7, 7}});
    bad->set_name("leaf");
    auto root = std::make_unique<host::Object>(TV_TYPE_NULL_OBJECT);
    root->AppendChild(std::move(good));
    root->AppendChild(std::move(bad));
    TempFolder dir;
    {
        host::io::OutputFiles files;
        const auto written = host::io::WriteObj(*root, {dir.File("tree.obj")}, files);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), "polygon 0 of \"leaf\" names point 7, which the object does not have");
    }
    EXPECT_TRUE(dir.Names().empty());
}

} // namespace
