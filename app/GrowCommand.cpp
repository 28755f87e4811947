#include "app/GrowCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/BatchGrow.h"
#include "app/CliError.h"
#include "host/export/TreeExport.h"
#include "host/io/GltfWriter.h"
#include "app/GrowProgress.h"
#include "app/GrowSteps.h"
#include "host/io/ObjWriter.h"
#include "host/io/OutputFiles.h"
#include "host/parallel/Parallel.h"
#include "app/OutputFormat.h"
#include "app/ParameterFile.h"
#include "app/ParameterSettings.h"
#include "app/PluginSession.h"
#include "app/Presets.h"
#include "app/SizeEstimate.h"
#include "app/TreeSummary.h"
#include "host/model/ConsumedTree.h"
#include "host/model/LargeBlock.h"
#include "host/io/LeafShape.h"
#include "app/Units.h"
#include "host/generate/Generator.h"
#include "host/model/Document.h"
#include "host/platform/Paths.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFile.h"
#include "host/engine/EngineScene.h"
#include "host/engine/LevelOfDetail.h"

namespace tolvo_cli {

namespace {

// The first Tolvo object of the document, depth first.
host::Object* FindTolvo(const std::vector<std::unique_ptr<host::Object>>& objects, const host::RegisteredObject& type)
{
    for (const auto& o : objects) {
        if (o->plugin() == &type) return o.get();
        if (host::Object* below = FindTolvo(o->children(), type)) return below;
    }
    return nullptr;
}

// A tree of this many polygons takes some half a second or more to grow and write, and is
// announced with a bar: measured on 2027-01-03 with 15 cores shared with other work, a build
// fills some 7 million polygons a second and the writers write 1.0 (OBJ, the slowest) to 2.8
// million (the dump; glTF 1.7 to 2.4), their file included; on an idle machine about three times
// as many.
constexpr double kLargeTree = 500000;

// The polygons the build fills, for the bar: the count pass's estimate.
uint64_t EstimatedPolygons(const host::Object& generator, const host::Description& description, const host::Container& init)
{
    const SizeRequest request = RequestOf(generator, description, init);
    return static_cast<uint64_t>(EstimateSize(request.value, request.leaf_points, request.leaf_polygons).polygons);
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

// The texture files written beside a .gltf or an .obj must not be the saved parameters or scene.
void CheckTexturesApart(const GrowOptions& options, const host::io::MaterialTextures& textures)
{
    for (const auto& [texture, role] : host::io::TextureRoles(textures)) {
        const std::string path = host::io::TexturePathBeside(*options.output, role, *texture);
        for (const auto& [other, flag] :
             {std::pair{&options.save_params, "--save-params"}, {&options.save_scene, "--save-scene"}})
            if (*other && host::io::SameFile(path, **other))
                throw UsageError(std::string("-o's texture ") + path + " and " + flag + " " + **other +
                                 " are the same file: give each output a file of its own");
    }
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

std::string Absolute(const std::string& path)
{
    std::error_code ec;
    return host::Utf8FromPath(std::filesystem::absolute(host::PathFromUtf8(path), ec).lexically_normal());
}

// What a request says is checked before anything is loaded: its flags, and the kinds of the
// output file and of the leaf shape.
std::optional<OutputFormat> CheckedFormat(const GrowOptions& options)
{
    // A word after --set that is no NAME=VALUE comes first: it is most often a file name that
    // lost its -o.
    for (const std::string& flag : options.sets) CheckSetForm(flag);
    if (!options.output && !options.save_scene && !options.save_params)
        throw UsageError("grow needs an output file: -o FILE ending in .glb, .gltf, .obj or .json");
    if (options.save_params && LowerCaseExtension(*options.save_params) != ".json")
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
    if (options.units) UnitsFromText(*options.units);
    if (options.height) {
        HeightFromText(*options.height);
        if (format == OutputFormat::Json)
            throw UsageError("--height scales the glTF and OBJ files; the JSON dump is the host's own view of the tree, "
                             "in its units");
    }
    if (options.lod < 0 || options.lod > host::engine::kMaxLevels)
        throw UsageError("--lod takes 0 to " + std::to_string(host::engine::kMaxLevels) + " coarser levels, not " +
                         std::to_string(options.lod));
    if (options.bark_uv != "generator" && options.bark_uv != "world")
        throw UsageError("--bark-uv takes generator or world, not '" + options.bark_uv + "'");
    if (format == OutputFormat::Json && (options.lod > 0 || options.max_triangles || options.wind || options.bark_texture ||
                                         options.leaf_texture || options.bark_uv != "generator"))
        throw UsageError("the JSON dump is the tree as the host holds it: --lod, --max-triangles, --wind, "
                         "--bark-texture, --leaf-texture and --bark-uv are for .glb, .gltf and .obj files");
    if (format == OutputFormat::Obj && options.wind)
        throw UsageError("--wind writes vertex attributes, which OBJ has not: write a .glb or .gltf file");
    return format;
}

std::optional<Preset> PresetOf(const GrowOptions& options)
{
    if (!options.preset) return std::nullopt;
    return FindPreset(ReadPresets(PresetFolder()), *options.preset);
}

// The leaf shape's file: --leaf, else the preset's.
std::optional<std::string> LeafFileOf(const GrowOptions& options, const std::optional<Preset>& preset)
{
    if (options.leaf) return options.leaf;
    if (preset && !preset->leaf.empty()) return preset->leaf;
    return std::nullopt;
}

// The preset's parameters, the parameters file, every --set in order, then --seed.
std::vector<Setting> SettingsOf(const GrowOptions& options, const std::optional<Preset>& preset,
                                const host::Description& description)
{
    std::vector<Setting> settings;
    if (preset) settings = SettingsFromFile(description, preset->params);
    if (options.params) {
        std::vector<Setting> more = SettingsFromFile(description, *options.params);
        settings.insert(settings.end(), more.begin(), more.end());
    }
    for (const std::string& flag : options.sets) settings.push_back(SettingFromFlag(description, flag));
    if (options.seed) {
        try {
            settings.push_back(SettingFromFlag(description, "TREE_SEED=" + std::to_string(*options.seed)));
        } catch (const CliError& e) {
            throw CliError(e.exit_code(), std::string("--seed: ") + e.what());
        }
    }
    return settings;
}

// A worker's part of a --count run: its seed, and the file names with that seed.
GrowOptions BatchItem(const GrowOptions& batch)
{
    GrowOptions item = batch;
    const long long seed = batch.seed.value_or(0) + *batch.batch_item;
    item.seed = seed;
    if (item.output) item.output = WithSeed(*item.output, seed);
    if (item.save_scene) item.save_scene = WithSeed(*item.save_scene, seed);
    if (item.save_params) item.save_params = WithSeed(*item.save_params, seed);
    return item;
}

void Grow(const GrowOptions& options, std::ostream& out);

} // namespace

std::string WithSeed(const std::string& pattern, long long seed)
{
    const std::string placeholder = kSeedPlaceholder;
    std::string named;
    size_t from = 0;
    for (size_t at; (at = pattern.find(placeholder, from)) != std::string::npos; from = at + placeholder.size())
        named += pattern.substr(from, at - from) + std::to_string(seed);
    return named + pattern.substr(from);
}

void CheckGrowRequest(const GrowOptions& options)
{
    CheckedFormat(options);
    const std::optional<Preset> preset = PresetOf(options);
    PluginSession session(options.plugins);
    SettingsOf(options, preset, session.description());
}

void RunGrow(const GrowOptions& options, std::ostream& out)
{
    if (options.count && !options.batch_item) return RunBatch(options, out);
    if (!options.batch_item) return Grow(options, out);
    const GrowOptions item = BatchItem(options);
    try {
        Grow(item, out);
    } catch (const CliError& e) {
        throw CliError(e.exit_code(), "seed " + std::to_string(*item.seed) + ": " + e.what());
    }
}

namespace {

// The Tolvo object a request grows: the scene's, or a new one in a document of its own, with
// the request's parameters and leaf shape applied.
struct Grower {
    std::unique_ptr<host::Document> document;
    host::Object* generator = nullptr;
};

Grower MakeGenerator(const GrowOptions& options, const std::optional<Preset>& preset, const PluginSession& session,
                     const std::vector<Setting>& settings, FileUnits units)
{
    std::unique_ptr<host::PolygonObject> leaf;
    if (const auto leaf_file = LeafFileOf(options, preset)) leaf = ReadLeaf(*leaf_file, units);
    Grower grower;
    if (options.scene) {
        std::string error;
        grower.document = host::LoadScene(*options.scene, &error);
        if (!grower.document) throw Failure("cannot load the scene " + *options.scene + ": " + error);
        grower.generator = FindTolvo(grower.document->objects(), session.type());
        if (grower.generator == nullptr) throw Failure(*options.scene + ": the scene holds no Tolvo object");
    } else {
        grower.document = std::make_unique<host::Document>();
        auto made = host::CreatePluginObject(session.type());
        if (!made) throw Failure("the Tolvo object could not be made");
        made->set_name(session.type().name);
        grower.generator = grower.document->Insert(std::move(made));
    }
    Apply(*grower.generator, settings);
    if (leaf) {
        PutFirst(*grower.generator, std::move(leaf));
    } else if (const auto* shape = dynamic_cast<const host::PolygonObject*>(grower.generator->first_child())) {
        // A scene's leaf shape comes from a file no reader checked as a leaf file.
        if (const std::string problem = host::io::PolygonObjectProblem(*shape); !problem.empty())
            throw Failure(*options.scene + ": the leaf shape \"" + shape->name() + "\" cannot be used: " + problem);
    }
    return grower;
}

// The textures of the glTF and OBJ files, read before the build so that a picture that cannot
// be used is told at once; those written beside the file are outputs of their own.
host::io::MaterialTextures TexturesOf(const GrowOptions& options, const std::optional<Preset>& preset,
                                      std::optional<OutputFormat> format, const host::Object& generator, std::ostream& out)
{
    if (!format || *format == OutputFormat::Json) return {};
    const bool own_leaf_shape = dynamic_cast<const host::PolygonObject*>(generator.first_child()) != nullptr;
    const TextureRequest request{options.no_textures, options.bark_texture, options.leaf_texture, LeafFileOf(options, preset)};
    host::io::MaterialTextures textures = TexturesFor(request, own_leaf_shape, options.quiet ? nullptr : &out);
    if (*format != OutputFormat::Glb) CheckTexturesApart(options, textures);
    return textures;
}

// Says how large a tree that takes a while will be, before it grows; whether it is one.
bool AnnounceLargeTree(const GrowOptions& options, std::optional<OutputFormat> format, const SizeRequest& request,
                       std::ostream& out)
{
    const SizeEstimate size = EstimateSize(request.value, request.leaf_points, request.leaf_polygons);
    const bool large = size.Fits() && size.polygons >= kLargeTree;
    if (large && !options.quiet) {
        const bool dropout = request.value("TREE_RND_DROP") > 0 || request.value("LEAF_RND_DROP") > 0 ||
                             (request.value("ROOT_ENABLE") != 0 && request.value("ROOT_RND_DROP") > 0);
        out << "Growing " << (dropout ? "up to " : "") << CountText(size.polygons) << " polygons and " << CountText(size.points)
            << " points";
        if (format) out << "; the file will be about " << BytesText(FileBytes(*format, size.points, size.polygons));
        out << "\n" << std::flush;
    }
    return large;
}

// The tree's size, and the check of what the files cannot hold (a CliError, thrown when the
// file is to be written, after the errors that come before it): each reads every point, and
// for a large tree they run at once.
TreeSize MeasureTree(const host::Object& result, std::optional<OutputFormat> format, bool large, std::exception_ptr& unfit)
{
    TreeSize grown;
    auto check = [&] {
        try {
            CheckGeometry(result);
        } catch (const CliError&) {
            unfit = std::current_exception();
        }
    };
    auto size_of = [&] { grown = SizeOf(result); };
    if (!format || *format == OutputFormat::Json) {
        size_of();
    } else if (large) {
        host::RunBeside(size_of, check);
    } else {
        size_of();
        check();
    }
    return grown;
}

// The export request of `tolvo grow`'s flags.
host::exporter::ExportRequest ExportRequestOf(const GrowOptions& options, OutputFormat format, const host::Object& generator,
                                              double scale, const host::io::MaterialTextures& textures)
{
    host::exporter::ExportRequest request;
    request.format = format;
    request.path = *options.output;
    request.generator = &generator;
    request.scale = scale;
    if (format != OutputFormat::Json) {
        request.engine.lods = options.lod;
        request.engine.max_triangles = options.max_triangles;
        request.engine.wind = options.wind;
        request.engine.world_bark_uv = options.bark_uv == "world";
        if (!textures.empty()) request.textures = &textures;
    }
    return request;
}

// Stages the saved parameters and the saved scene in `files`.
void StageSaved(const GrowOptions& options, const host::Description& description, const Grower& grower,
                host::io::OutputFiles& files)
{
    std::string error;
    if (options.save_params) {
        std::ostream* params = files.Add(*options.save_params, &error);
        if (params == nullptr) throw Failure("cannot save the parameters to " + *options.save_params + ": " + error);
        *params << ParametersFileText(description, grower.generator->container());
    }
    if (options.save_scene) {
        std::vector<uint8_t> bytes;
        if (!host::EncodeScene(*grower.document, bytes, &error))
            throw Failure("cannot save the scene to " + *options.save_scene + ": " + error);
        std::ostream* scene = files.Add(*options.save_scene, &error, /*durable=*/true);
        if (scene == nullptr) throw Failure("cannot save the scene to " + *options.save_scene + ": " + error);
        scene->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

// What was written, and how big the tree is.
void Report(const GrowOptions& options, const host::io::OutputFiles& files, size_t tree_files, const TreeSize& grown,
            double factor, const host::exporter::LevelsWritten& levels, std::ostream& out)
{
    const std::vector<std::string>& written = files.targets();
    if (tree_files > 0) {
        out << "Wrote " << written.front();
        for (size_t i = 1; i < tree_files; ++i) out << (i + 1 == tree_files ? " and " : ", ") << written[i];
        out << "\n";
    }
    if (options.save_params) out << "Saved the parameters to " << written[tree_files] << "\n";
    if (options.save_scene) out << "Saved the scene to " << Absolute(*options.save_scene) << "\n";
    out << SummaryText(grown, factor);
    if (!levels.levels.empty()) out << LevelsText(levels.levels, levels.zero_area_left_out);
}

// The request checked, the object made, the tree grown and measured, its file staged with the
// saved parameters and scene, what was done said, and everything committed at once: a step
// that fails throws its CliError, and no file is changed.
void Grow(const GrowOptions& options, std::ostream& out)
{
    const std::optional<OutputFormat> format = CheckedFormat(options);
    const std::optional<Preset> preset = PresetOf(options);
    // The plug-in outlives every object made from it: it is declared first and goes last.
    PluginSession session(options.plugins);
    const host::Description& description = session.description();
    const std::vector<Setting> settings = SettingsOf(options, preset, description);
    const FileUnits units = options.units ? UnitsFromText(*options.units) : FileUnits::Metres;
    const Grower grower = MakeGenerator(options, preset, session, settings, units);
    const host::io::MaterialTextures textures = TexturesOf(options, preset, format, *grower.generator, out);

    const host::Container init = NewObjectValues(session);
    const bool large = AnnounceLargeTree(options, format, RequestOf(*grower.generator, description, init), out);
    host::io::OutputFiles files;
    host::exporter::LevelsWritten levels;
    TreeSize grown;
    double factor = 1.0; // the files' scale to --height
    // The tree, given up to its export once grown: nothing reads it after its file. What is
    // left of it goes with this function, after the commit.
    host::ConsumedTree tree(nullptr);
    {
        // A large tree draws a bar while it grows and is written, on a terminal; it goes with
        // this scope, however the scope ends, before anything else is said.
        GrowProgress progress(std::cerr, large && !options.quiet && options.progress_bar);
        progress.Growing(EstimatedPolygons(*grower.generator, description, init));
        const host::Object* result = host::BuildGenerator(*grower.generator);
        if (result == nullptr) throw Failure(NoGeometry(*grower.generator, description, init));
        std::exception_ptr unfit;
        grown = MeasureTree(*result, format, large, unfit);
        if (options.height) {
            if (!(grown.height > 0)) throw Failure("--height: the tree has no height to scale");
            factor = HeightFromText(*options.height) / grown.height;
        }
        if (format) {
            if (unfit) std::rethrow_exception(unfit);
            tree = host::ConsumedTree(grower.generator->TakeCache());
            const std::string name = host::Utf8FromPath(host::PathFromUtf8(*options.output).filename());
            auto request = ExportRequestOf(options, *format, *grower.generator, factor / HostUnitsPer(units), textures);
            request.progress = progress.Writing(name, grown.wood.polygons + grown.leaves.polygons);
            auto written = host::exporter::ExportTree(request, tree, files);
            if (!written) throw Failure(written.error());
            levels = std::move(*written);
        }
    }
    const size_t tree_files = files.targets().size();
    StageSaved(options, description, grower, files);
    if (!options.quiet) Report(options, files, tree_files, grown, factor, levels, out);
    // Everything that can fail comes before the commit, the standard output included; the
    // commit, last, changes every file or none.
    out.flush();
    if (!out) throw Failure("cannot write to the standard output: no file was written");
    std::string error;
    if (!files.Commit(&error)) throw Failure(error);
    if (options.ends_process) host::KeepBlocksUntilExit();
}

} // namespace

} // namespace tolvo_cli
