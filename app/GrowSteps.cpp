#include "app/GrowSteps.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/CliError.h"
#include "host/io/JsonLeafReader.h"
#include "host/io/ObjLeafReader.h"
#include "app/SizeEstimate.h"
#include "host/model/PluginObject.h"
#include "host/model/Text.h"
#include "host/platform/Paths.h"
#include "host/io/ObjLeafTexture.h"
#include "host/platform/SharedLibrary.h"

namespace tolvo_cli {

std::string LowerCaseExtension(const std::string& path)
{
    return host::AsciiLower(host::Utf8FromPath(host::PathFromUtf8(path).extension()));
}

LeafFormat LeafFormatOf(const std::string& path)
{
    const std::string ext = LowerCaseExtension(path);
    if (ext == ".obj") return LeafFormat::Obj;
    if (ext == ".json") return LeafFormat::Json;
    throw UsageError("--leaf takes an .obj or a .json file, not '" + path + "'");
}

host::io::LeafShape ReadLeafShape(const std::string& path, FileUnits units)
{
    host::io::ObjLeafOptions obj;
    obj.scale = HostUnitsPer(units);
    host::io::LeafReadResult read =
        LeafFormatOf(path) == LeafFormat::Obj ? host::io::ReadObjLeaf(path, obj) : host::io::ReadJsonLeaf(path);
    if (!read.ok()) throw Failure(read.error());
    return std::move(*read);
}

std::unique_ptr<host::PolygonObject> MakeLeaf(const host::io::LeafShape& shape, const std::string& source)
{
    auto object = host::io::MakeLeafObject(shape);
    if (!object) throw Failure(source + ": the leaf shape is too large for the memory at hand");
    object->set_name("leaf");
    return object;
}

std::unique_ptr<host::PolygonObject> ReadLeaf(const std::string& path, FileUnits units)
{
    return MakeLeaf(ReadLeafShape(path, units), path);
}

// The leaf shape becomes the first child; children the object had already follow it.
void PutFirst(host::Object& parent, std::unique_ptr<host::Object> child)
{
    std::vector<std::unique_ptr<host::Object>> rest;
    while (parent.first_child() != nullptr) rest.push_back(parent.RemoveChild(parent.first_child()));
    parent.AppendChild(std::move(child));
    for (auto& c : rest) parent.AppendChild(std::move(c));
}

// A count as people read it: 12,345,678; very large ones as 1.2e+15.
std::string CountText(double n)
{
    if (n >= 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2g", n);
        return text;
    }
    const std::string digits = std::to_string(static_cast<long long>(n));
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

SizeRequest RequestOf(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    SizeRequest r;
    // A value the object lacks is the fallback; a fallback kept from the build before is, in a
    // command that builds once, what the new object would have held.
    r.value = [&generator, &description, &init](const char* name) -> double {
        const host::Parameter* p = description.FindByName(name);
        if (p == nullptr) return 0;
        const host::Container& c = generator.container();
        if (c.Find(p->id) != nullptr) return static_cast<double>(c.GetReal(p->id, 0));
        if (p->fallback) {
            host::Container fallback;
            fallback.Set(p->id, *p->fallback);
            return static_cast<double>(fallback.GetReal(p->id, 0));
        }
        return static_cast<double>(init.GetReal(p->id, 0));
    };
    if (const auto* shape = dynamic_cast<const host::PolygonObject*>(generator.first_child())) {
        r.leaf_points = static_cast<double>(shape->points().size());
        r.leaf_polygons = static_cast<double>(shape->polygons().size());
    }
    return r;
}

namespace {

// The tree over the generator's bounds, told with the bounds, the size asked for, and the
// parameters of which a smaller value alone brings it within them; empty when the count here
// finds the tree within the bounds (then something else failed).
std::string TooLarge(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    const SizeRequest request = RequestOf(generator, description, init);
    const ParameterLookup& value = request.value;
    const double leaf_points = request.leaf_points, leaf_polygons = request.leaf_polygons;
    const SizeEstimate size = EstimateSize(value, leaf_points, leaf_polygons);
    if (size.Fits()) return {};

    std::string text = "the tree is larger than the generator builds. A build holds at most " + CountText(kBuildLimit) +
                       " points and as many polygons, wood and leaves together, and its count visits at most " +
                       CountText(kBuildLimit) + " segments, branches and leaves; these parameters ask for about " +
                       CountText(size.points) + " points and " + CountText(size.polygons) + " polygons";
    if (size.visits > kBuildLimit) text += ", and " + CountText(size.visits) + " visits";
    text += ".";

    std::vector<std::pair<std::string, long long>> candidates;
    for (const host::Parameter& p : description.parameters)
        if (p.type == host::ValueType::Long && !p.read_only)
            candidates.emplace_back(p.name, p.min ? static_cast<long long>(*p.min) : 0);
    const std::vector<Lowering> lowerings = LoweringsThatFit(value, leaf_points, leaf_polygons, candidates);
    if (lowerings.empty()) return text + " Fewer levels, branches, segments, sides or leaves make it smaller.";
    text += " Each of these alone brings it within:";
    for (size_t i = 0; i < lowerings.size() && i < 4; ++i)
        text += std::string(i == 0 ? " " : ", ") + lowerings[i].name + "=" + std::to_string(lowerings[i].within) + " (now " +
                std::to_string(lowerings[i].now) + ")";
    return text + ".";
}

} // namespace

// Why a build answered nothing: the settings that leave a tree without a leaf polygon, in the
// order a user would look for them, else the size limit. Values the container lacks are
// taken as the object's fallbacks would give them.
std::string NoGeometry(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    const std::string message = "the generator made no geometry: ";
    const host::Container& c = generator.container();
    auto value = [&](const char* name, int32_t fallback) -> std::optional<int32_t> {
        const host::Parameter* p = description.FindByName(name);
        if (p == nullptr) return std::nullopt;
        return p->type == host::ValueType::Bool ? (c.GetBool(p->id, fallback != 0) ? 1 : 0) : c.GetLong(p->id, fallback);
    };
    const auto said = [](const char* name, int32_t v) { return std::string(name) + " is " + std::to_string(v); };

    if (const auto count = value("LEAF_COUNT", 1); count && *count <= 0)
        return message + said("LEAF_COUNT", *count) +
               ", and a tree without leaves makes nothing. For a bare tree, keep LEAF_COUNT at 1 or more and set "
               "TREE_SHOW_LEAVES=off: the leaves are grown but left out of the result";
    const auto* shape = dynamic_cast<const host::PolygonObject*>(generator.first_child());
    if (shape != nullptr && shape->polygons().size() == 0)
        return message + "the leaf shape has no polygons, and a tree without leaves makes nothing. For a bare tree, give a leaf "
                         "shape with polygons (or none, for the built-in leaf) and set TREE_SHOW_LEAVES=off";
    if (const auto* levels = description.FindByName("TREE_LEVELS");
        levels != nullptr && c.Find(levels->id) != nullptr && c.GetLong(levels->id, 1) <= 0)
        return message + said("TREE_LEVELS", c.GetLong(levels->id, 1)) + ": the tree has no segment to grow";
    // Below the description's range, as a scene or a script may hold it.
    if (const auto segments = value("TREE_SEGMENTS", 4); segments && *segments <= 0)
        return message + said("TREE_SEGMENTS", *segments) + ": the tree has no segment to grow";
    if (const auto depth = value("TREE_MAX_DEPTH", 16); value("TREE_CONTINUOUS", 1) == 1 && depth && *depth <= 0)
        return message + said("TREE_MAX_DEPTH", *depth) + " while TREE_CONTINUOUS is on: not even the trunk grows";
    if (const auto segments = value("LEAF_SEGMENTS", 0); segments && *segments < 0)
        return message + said("LEAF_SEGMENTS", *segments) + ": no segment carries leaves, not even the tips";
    if (const std::string too_large = TooLarge(generator, description, init); !too_large.empty()) return message + too_large;
    return message + "most likely the memory ran out (the count finds the tree within the generator's limits of points and "
                     "polygons). Fewer levels, branches, segments, sides or leaves make it smaller.";
}

// What the exported files cannot hold (they store floats and indices into their own arrays),
// found before anything is written: a coordinate beyond the float range, NaN, a polygon naming
// a point the object does not have.
void CheckGeometry(const host::Object& object)
{
    if (const auto* polygons = dynamic_cast<const host::PolygonObject*>(&object)) {
        if (const std::string problem = host::io::PolygonObjectProblem(*polygons); !problem.empty())
            throw Failure("the tree cannot be exported: in \"" + object.name() + "\", " + problem +
                          " (a leaf shape of huge coordinates or sizes beyond reason make such trees)");
    }
    for (const auto& child : object.children()) CheckGeometry(*child);
}

// What a new object holds: the values a build takes for those the object lacks, as near as the
// command line knows them.
host::Container NewObjectValues(const PluginSession& session)
{
    const auto object = host::CreatePluginObject(session.type());
    return object ? object->container() : host::Container{};
}

namespace {

host::io::TextureFile ReadTexture(const std::string& path, const std::string& what)
{
    std::string error;
    auto texture = host::io::ReadTextureFile(path, &error);
    if (!texture) throw Failure(what + ": " + error);
    return std::move(*texture);
}

} // namespace

std::string DefaultTextureFolder()
{
    const std::string exe = host::ExecutableFolder();
    if (exe.empty()) return {};
    const std::filesystem::path base = host::PathFromUtf8(exe).parent_path();
    for (const std::filesystem::path& folder : {base / "textures", base / "share" / "tolvo" / "textures"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / "tolvo_bark.png", ec)) return host::Utf8FromPath(folder);
    }
    return {};
}

host::io::MaterialTextures TexturesFor(const TextureRequest& request, bool own_leaf_shape, std::ostream* notes)
{
    host::io::MaterialTextures textures;
    if (request.none) return textures;
    if (request.bark) textures.bark = ReadTexture(*request.bark, "--bark-texture");
    if (request.leaf) textures.leaf = ReadTexture(*request.leaf, "--leaf-texture");
    else if (request.leaf_shape && LeafFormatOf(*request.leaf_shape) == LeafFormat::Obj)
        if (const auto own = host::io::ObjLeafTexture(*request.leaf_shape))
            textures.leaf = ReadTexture(*own, "the leaf's material library");
    const bool want_bark = !request.bark, want_leaf = !textures.leaf && !own_leaf_shape;
    if (!want_bark && !want_leaf) return textures;
    const std::string folder = DefaultTextureFolder();
    if (folder.empty()) {
        if (notes != nullptr)
            *notes << "Note: the default textures are not beside tolvo (in ../textures or ../share/tolvo/textures); "
                      "the files have none\n";
        return textures;
    }
    auto beside = [&](const char* name) { return host::Utf8FromPath(host::PathFromUtf8(folder) / name); };
    if (want_bark) {
        textures.bark = ReadTexture(beside("tolvo_bark.png"), "the default bark");
        textures.bark_normal = ReadTexture(beside("tolvo_bark_normal.png"), "the default bark");
    }
    if (want_leaf) textures.leaf = ReadTexture(beside("tolvo_leaf.png"), "the default leaf");
    return textures;
}

} // namespace tolvo_cli
