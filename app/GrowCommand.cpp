#include "GrowCommand.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "CliError.h"
#include "EngineScene.h"
#include "LevelOfDetail.h"
#include "GltfWriter.h"
#include "GrowProgress.h"
#include "JsonLeafReader.h"
#include "ObjLeafReader.h"
#include "ObjLeafTexture.h"
#include "ObjWriter.h"
#include "OutputFiles.h"
#include "OutputFormat.h"
#include "ParameterFile.h"
#include "ParameterSettings.h"
#include "PluginSession.h"
#include "SceneDump.h"
#include "SizeEstimate.h"
#include "TreeSummary.h"
#include "LeafShape.h"
#include "build/Generator.h"
#include "model/Document.h"
#include "platform/Paths.h"
#include "scene/SceneCodec.h"
#include "platform/SharedLibrary.h"
#include "scene/SceneFile.h"

namespace tolvo_cli {

namespace {

enum class LeafFormat { Obj, Json };

std::string Extension(const std::string& path)
{
    std::string ext = host::Utf8FromPath(host::PathFromUtf8(path).extension());
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

LeafFormat LeafFormatOf(const std::string& path)
{
    const std::string ext = Extension(path);
    if (ext == ".obj") return LeafFormat::Obj;
    if (ext == ".json") return LeafFormat::Json;
    throw UsageError("--leaf takes an .obj or a .json file, not '" + path + "'");
}

std::unique_ptr<host::PolygonObject> ReadLeaf(const std::string& path)
{
    const host::io::LeafReadResult read =
        LeafFormatOf(path) == LeafFormat::Obj ? host::io::ReadObjLeaf(path) : host::io::ReadJsonLeaf(path);
    if (!read.shape) throw Failure(read.error);
    auto object = host::io::MakeLeafObject(*read.shape);
    if (!object) throw Failure(path + ": the leaf shape is too large for the memory at hand");
    object->set_name("leaf");
    return object;
}

// The first Tolvo object of the document, depth first.
host::Object* FindTolvo(const std::vector<std::unique_ptr<host::Object>>& objects, const host::RegisteredObject& type)
{
    for (const auto& o : objects) {
        if (o->plugin() == &type) return o.get();
        if (host::Object* below = FindTolvo(o->children(), type)) return below;
    }
    return nullptr;
}

// The leaf shape becomes the first child; children the object had already follow it.
void PutFirst(host::Object& parent, std::unique_ptr<host::Object> child)
{
    std::vector<std::unique_ptr<host::Object>> rest;
    while (parent.first_child() != nullptr) rest.push_back(parent.RemoveChild(parent.first_child()));
    parent.AppendChild(std::move(child));
    for (auto& c : rest) parent.AppendChild(std::move(c));
}

// A tree of this many polygons takes some half a second or more to grow and write (a build
// fills some 3 million polygons a second, the writers write some half a million).
constexpr double kLargeTree = 250000;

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

// The size the generator's count pass will find for the object as it now is.
struct Request {
    ParameterLookup value;
    double leaf_points = 4, leaf_polygons = 1; // the built-in leaf quad's
};

Request RequestOf(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    Request r;
    r.value = [&generator, &description, &init](const char* name) -> double {
        const host::Parameter* p = description.FindByName(name);
        if (p == nullptr) return 0;
        const host::Container& c = generator.container();
        return static_cast<double>(c.Find(p->id) != nullptr ? c.GetReal(p->id, 0) : init.GetReal(p->id, 0));
    };
    if (const auto* shape = dynamic_cast<const host::PolygonObject*>(generator.first_child())) {
        r.leaf_points = static_cast<double>(shape->points().size());
        r.leaf_polygons = static_cast<double>(shape->polygons().size());
    }
    return r;
}

// The tree over the generator's bounds, told with the bounds, the size asked for, and the
// parameters of which a smaller value alone brings it within them; empty when the count here
// finds the tree within the bounds (then something else failed).
std::string TooLarge(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    const Request request = RequestOf(generator, description, init);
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
        text += std::string(i == 0 ? " " : ", ") + lowerings[i].name + "=" + std::to_string(lowerings[i].within) +
                " (now " + std::to_string(lowerings[i].now) + ")";
    return text + ".";
}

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
        return message +
               "the leaf shape has no polygons, and a tree without leaves makes nothing. For a bare tree, give a leaf "
               "shape with polygons (or none, for the built-in leaf) and set TREE_SHOW_LEAVES=off";
    if (const auto* levels = description.FindByName("TREE_LEVELS"); levels != nullptr && c.Find(levels->id) != nullptr &&
                                                                     c.GetLong(levels->id, 1) <= 0)
        return message + said("TREE_LEVELS", c.GetLong(levels->id, 1)) + ": the tree has no segment to grow";
    if (const auto depth = value("TREE_MAX_DEPTH", 16); value("TREE_CONTINUOUS", 1) == 1 && depth && *depth <= 0)
        return message + said("TREE_MAX_DEPTH", *depth) + " while TREE_CONTINUOUS is on: not even the trunk grows";
    if (const auto segments = value("LEAF_SEGMENTS", 0); segments && *segments < 0)
        return message + said("LEAF_SEGMENTS", *segments) + ": no segment carries leaves, not even the tips";
    if (const std::string too_large = TooLarge(generator, description, init); !too_large.empty()) return message + too_large;
    return message +
           "most likely the tree is larger than the generator builds (it has a limit of points and polygons that keeps "
           "a build within memory), or the memory ran out. Fewer levels, branches, segments, sides or leaves make it "
           "smaller.";
}

// What a new object holds: the values a build takes for those the object lacks, as near as the
// command line knows them.
host::Container NewObjectValues(const PluginSession& session)
{
    const auto object = host::CreatePluginObject(session.type());
    return object ? object->container() : host::Container{};
}

// glTF and OBJ get the tree as engines take it (EngineScene.h); the JSON dump the result as
// the host holds it.
host::io::WriteResult Write(OutputFormat format, const std::string& path, const host::Object& generator,
                            const host::Object& result, const host::io::MaterialTextures* textures,
                            host::io::OutputFiles& files, host::io::Progress* progress)
{
    const std::string generator_name = "Tolvo " TOLVO_VERSION;
    // A build's result is written as one tree, named after the generator object.
    const std::string& tree = generator.name();
    switch (format) {
    case OutputFormat::Glb: {
        host::io::GltfOptions gltf{path, true, generator_name, progress};
        gltf.root_name = tree;
        gltf.textures = textures;
        return host::io::WriteGltf(result, gltf, files);
    }
    case OutputFormat::Gltf: {
        host::io::GltfOptions gltf{path, false, generator_name, progress};
        gltf.root_name = tree;
        gltf.textures = textures;
        return host::io::WriteGltf(result, gltf, files);
    }
    case OutputFormat::Obj: {
        host::io::ObjOptions obj{path, generator_name, progress};
        obj.root_name = tree;
        obj.textures = textures;
        return host::io::WriteObj(result, obj, files);
    }
    case OutputFormat::Json: return host::io::WriteSceneDump(generator.container(), &result, {path, progress}, files);
    }
    return host::io::WriteResult::Failure("unknown output format");
}

// Every file the request writes: the output, the file it names beside it (a .gltf's .bin, an
// .obj's .mtl), the saved parameters and the saved scene, each with the flag that asks for it.
std::vector<std::pair<std::string, std::string>> OutputsOf(const GrowOptions& options, std::optional<OutputFormat> format)
{
    std::vector<std::pair<std::string, std::string>> outputs;
    if (options.output) {
        outputs.emplace_back(*options.output, "-o");
        if (format == OutputFormat::Gltf) outputs.emplace_back(host::io::GltfBufferPath(*options.output), "-o's buffer");
        if (format == OutputFormat::Obj) outputs.emplace_back(host::io::ObjMaterialPath(*options.output), "-o's materials");
    }
    if (options.save_params) outputs.emplace_back(*options.save_params, "--save-params");
    if (options.save_scene) outputs.emplace_back(*options.save_scene, "--save-scene");
    return outputs;
}

// Two outputs of one run naming one file would leave only the one committed last: the
// request is refused before anything is done.
void CheckOutputsDiffer(const GrowOptions& options, std::optional<OutputFormat> format)
{
    const auto outputs = OutputsOf(options, format);
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (host::io::SameFile(outputs[i].first, outputs[j].first))
                throw UsageError(outputs[i].second + " " + outputs[i].first + " and " + outputs[j].second + " " +
                                 outputs[j].first + " are the same file: give each output a file of its own");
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

// About how many bytes a file of the kind takes for a tree of `points` and `polygons`, as the
// writers wrote trees of a few shapes and sizes (within some 20 %).
double FileBytes(OutputFormat format, double points, double polygons)
{
    switch (format) {
    case OutputFormat::Glb:
    case OutputFormat::Gltf: return 13 * points + 91 * polygons;
    case OutputFormat::Obj: return 64 * points + 110 * polygons;
    case OutputFormat::Json: return 40 * points + 161 * polygons;
    }
    return 0;
}

std::string BytesText(double bytes)
{
    char text[32];
    if (bytes >= 1e9) std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    else if (bytes >= 1e6) std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
    else std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
    return text;
}

host::engine::TextureFile ReadTexture(const std::string& path, const char* flag)
{
    std::string error;
    auto texture = host::engine::ReadTextureFile(path, &error);
    if (!texture) throw Failure(std::string(flag) + ": " + error);
    return std::move(*texture);
}

// The folder of the default textures: textures/ beside the plug-in folder in a build tree,
// share/tolvo/textures in an install tree; empty when neither holds them.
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

// The textures the files get: those asked for, a leaf OBJ's own, else the defaults (the
// default leaf only on the built-in leaf quad, whose coordinates it is drawn for).
host::io::MaterialTextures TexturesFor(const GrowOptions& options, bool own_leaf_shape, std::ostream& notes)
{
    host::io::MaterialTextures textures;
    if (options.no_textures) return textures;
    if (options.bark_texture) textures.bark = ReadTexture(*options.bark_texture, "--bark-texture");
    if (options.leaf_texture) textures.leaf = ReadTexture(*options.leaf_texture, "--leaf-texture");
    else if (options.leaf && LeafFormatOf(*options.leaf) == LeafFormat::Obj)
        if (const auto own = host::io::ObjLeafTexture(*options.leaf)) textures.leaf = ReadTexture(*own, "the leaf's material library");
    const bool want_bark = !options.bark_texture, want_leaf = !textures.leaf && !own_leaf_shape;
    if (!want_bark && !want_leaf) return textures;
    const std::string folder = DefaultTextureFolder();
    if (folder.empty()) {
        if (!options.quiet)
            notes << "Note: the default textures are not beside tolvo (in ../textures or ../share/tolvo/textures); "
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

std::string Absolute(const std::string& path)
{
    std::error_code ec;
    return host::Utf8FromPath(std::filesystem::absolute(host::PathFromUtf8(path), ec).lexically_normal());
}

} // namespace

void RunGrow(const GrowOptions& options, std::ostream& out)
{
    // What the request says is checked before anything is loaded. A word after --set that is
    // no NAME=VALUE comes first: it is most often a file name that lost its -o.
    for (const std::string& flag : options.sets) CheckSetForm(flag);
    if (!options.output && !options.save_scene && !options.save_params)
        throw UsageError("grow needs an output file: -o FILE ending in .glb, .gltf, .obj or .json");
    if (options.save_params && Extension(*options.save_params) != ".json")
        throw UsageError("--save-params writes a parameters file in JSON: give it a name ending in .json, not '" +
                         *options.save_params + "'");
    std::optional<OutputFormat> format;
    if (options.output) {
        format = FormatOf(*options.output);
        if (!format)
            throw UsageError("cannot tell the kind of file '" + *options.output +
                             "' is to be: give -o a file ending in .glb, .gltf, .obj or .json");
    }
    if (options.leaf) LeafFormatOf(*options.leaf);
    CheckOutputsDiffer(options, format);
    if (options.lod < 0 || options.lod > host::engine::kMaxLevels)
        throw UsageError("--lod takes 0 to " + std::to_string(host::engine::kMaxLevels) + " coarser levels, not " +
                         std::to_string(options.lod));
    if (options.bark_uv != "generator" && options.bark_uv != "world")
        throw UsageError("--bark-uv takes generator or world, not '" + options.bark_uv + "'");
    const bool for_engines = format && *format != OutputFormat::Json;
    if (format == OutputFormat::Json &&
        (options.lod > 0 || options.max_triangles || options.wind || options.bark_texture || options.leaf_texture ||
         options.bark_uv != "generator"))
        throw UsageError("the JSON dump is the tree as the host holds it: --lod, --max-triangles, --wind, "
                         "--bark-texture, --leaf-texture and --bark-uv are for .glb, .gltf and .obj files");
    if (format == OutputFormat::Obj && options.wind)
        throw UsageError("--wind writes vertex attributes, which OBJ has not: write a .glb or .gltf file");

    // The plug-in outlives every object made from it: it is declared first and goes last.
    PluginSession session(options.plugins);
    const host::Description& description = session.description();
    std::vector<Setting> settings;
    if (options.params) settings = SettingsFromFile(description, *options.params);
    for (const std::string& flag : options.sets) settings.push_back(SettingFromFlag(description, flag));

    std::unique_ptr<host::PolygonObject> leaf;
    if (options.leaf) leaf = ReadLeaf(*options.leaf);

    std::unique_ptr<host::Document> document;
    host::Object* generator = nullptr;
    std::string error;
    if (options.scene) {
        document = host::LoadScene(*options.scene, &error);
        if (!document) throw Failure("cannot load the scene " + *options.scene + ": " + error);
        generator = FindTolvo(document->objects(), session.type());
        if (generator == nullptr) throw Failure(*options.scene + ": the scene holds no Tolvo object");
    } else {
        document = std::make_unique<host::Document>();
        auto made = host::CreatePluginObject(session.type());
        if (!made) throw Failure("the Tolvo object could not be made");
        made->set_name(session.type().name);
        generator = document->Insert(std::move(made));
    }

    Apply(*generator, settings);
    if (leaf) {
        PutFirst(*generator, std::move(leaf));
    } else if (const auto* shape = dynamic_cast<const host::PolygonObject*>(generator->first_child())) {
        // A scene's leaf shape comes from a file no reader checked as a leaf file.
        if (const std::string problem = host::io::PolygonObjectProblem(*shape); !problem.empty())
            throw Failure(*options.scene + ": the leaf shape \"" + shape->name() + "\" cannot be used: " + problem);
    }

    // A tree that takes a while is announced with its size before the build begins, and drawn
    // as a bar while it grows and is written, on a terminal.
    const host::Container init = NewObjectValues(session);
    const Request request = RequestOf(*generator, description, init);
    const SizeEstimate size = EstimateSize(request.value, request.leaf_points, request.leaf_polygons);
    const bool large = size.Fits() && size.polygons >= kLargeTree;
    if (large && !options.quiet) {
        const bool dropout = request.value("TREE_RND_DROP") > 0 || request.value("LEAF_RND_DROP") > 0 ||
                             (request.value("ROOT_ENABLE") != 0 && request.value("ROOT_RND_DROP") > 0);
        out << "Growing " << (dropout ? "up to " : "") << CountText(size.polygons) << " polygons and "
            << CountText(size.points) << " points";
        if (format)
            out << "; the file will be about "
                << BytesText(FileBytes(*format, size.points, size.polygons));
        out << "\n" << std::flush;
    }
    GrowProgress progress(std::cerr, large && !options.quiet && options.progress_bar);
    progress.Growing(static_cast<uint64_t>(size.polygons));
    const host::Object* result = host::BuildGenerator(*generator);
    if (result == nullptr) {
        progress.Finish();
        throw Failure(NoGeometry(*generator, description, init));
    }

    // Everything that can fail comes before the commit, the standard output included; the
    // commit, last, changes every file or none.
    host::io::OutputFiles files;
    std::optional<host::engine::EngineScene> engine_scene;
    if (format) {
        if (*format != OutputFormat::Json) {
            try {
                CheckGeometry(*result);
            } catch (...) {
                progress.Finish();
                throw;
            }
        }
        const TreeSize grown = SizeOf(*result);
        const host::Object* written_tree = result;
        host::io::MaterialTextures textures;
        if (for_engines) {
            const bool own_leaf_shape = dynamic_cast<const host::PolygonObject*>(generator->first_child()) != nullptr;
            textures = TexturesFor(options, own_leaf_shape, out);
            host::engine::EngineOptions engine_options;
            engine_options.lods = options.lod;
            engine_options.max_triangles = options.max_triangles;
            engine_options.wind = options.wind;
            engine_options.world_bark_uv = options.bark_uv == "world";
            if (host::engine::NeedsEngineScene(engine_options)) {
                engine_scene = host::engine::PrepareEngineScene(*result, generator->name(), engine_options, &error);
                if (!engine_scene) throw Failure(error);
                written_tree = engine_scene->root.get();
            } else {
                // The writers make the one root and leave out the triangles without area
                // themselves: the result is written as it is, without a copy.
                engine_scene.emplace();
                engine_scene->levels.push_back(host::engine::CleanSizeOf(*result, &engine_scene->zero_area_left_out));
            }
        }
        host::io::Progress* writing = progress.Writing(
            host::Utf8FromPath(host::PathFromUtf8(*options.output).filename()), grown.wood.polygons + grown.leaves.polygons);
        const host::io::WriteResult written = Write(*format, *options.output, *generator, *written_tree,
                                                    textures.empty() ? nullptr : &textures, files, writing);
        progress.Finish();
        if (!written.ok) throw Failure(written.error);
    }
    progress.Finish();
    const size_t tree_files = files.targets().size();
    if (options.save_params) {
        std::ostream* params = files.Add(*options.save_params, &error);
        if (params == nullptr) throw Failure("cannot save the parameters to " + *options.save_params + ": " + error);
        *params << ParametersFileText(description, generator->container());
    }
    const std::vector<std::string> written = files.targets();
    if (options.save_scene) {
        std::vector<uint8_t> bytes;
        if (!host::EncodeScene(*document, bytes, &error))
            throw Failure("cannot save the scene to " + *options.save_scene + ": " + error);
        std::ostream* scene = files.Add(*options.save_scene, &error, /*durable=*/true);
        if (scene == nullptr) throw Failure("cannot save the scene to " + *options.save_scene + ": " + error);
        scene->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    if (!options.quiet) {
        if (tree_files > 0) {
            out << "Wrote " << written.front();
            for (size_t i = 1; i < tree_files; ++i) out << (i + 1 == tree_files ? " and " : ", ") << written[i];
            out << "\n";
        }
        if (options.save_params) out << "Saved the parameters to " << written.back() << "\n";
        if (options.save_scene) out << "Saved the scene to " << Absolute(*options.save_scene) << "\n";
        out << SummaryText(SizeOf(*result));
        if (engine_scene) out << LevelsText(engine_scene->levels, engine_scene->zero_area_left_out);
    }
    out.flush();
    if (!out) throw Failure("cannot write to the standard output: no file was written");
    if (!files.Commit(&error)) throw Failure(error);
}

} // namespace tolvo_cli
