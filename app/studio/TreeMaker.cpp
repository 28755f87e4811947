/*
 * Turns a request into a tree held in memory: the bytes of its files and a JSON record of what was
 * built. Make holds one lock throughout while it puts a new generator into a local document,
 * applies settings and leaf, builds, writes the files and measures the same result. The initial
 * values and both texture sets are made once, by the constructor, and shared by later builds.
 */
#include "app/studio/TreeMaker.h"

#include <chrono>

#include "app/CliError.h"
#include "host/export/TreeExport.h"
#include "app/GrowSteps.h"
#include "host/io/OutputSink.h"
#include "app/TreeSummary.h"
#include "host/engine/ZeroArea.h"
#include "host/generate/Generator.h"
#include "host/model/Document.h"
#include "host/model/PluginObject.h"
#include "host/platform/Paths.h"
#include "host/scene/SceneCodec.h"

namespace tolvo_studio {

namespace {

// An absent mesh becomes JSON null, not an object of zero counts, so a reader has to test for null
// first.
nlohmann::ordered_json MeshJson(const tolvo_cli::MeshSize& size)
{
    if (!size.present) return nullptr;
    return {{"points", size.points}, {"polygons", size.polygons}};
}

// Triangles as the glTF writer makes them: a quad two, a polygon repeating c in d one.
size_t Triangles(const host::Object& object)
{
    size_t n = 0;
    if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(&object))
        for (size_t i = 0; i < mesh->polygons().size(); ++i) n += host::engine::TrianglesOf(mesh->polygons()[i]);
    for (const auto& child : object.children()) n += Triangles(*child);
    return n;
}

// The first point found seeds both corners, so the caller's starting zeros do not stretch the box.
// Points (2, 5, 1) and (3, 4, 1) give low (2, 4, 1) and high (3, 5, 1). Without points, any stays
// false and both corners keep what the caller put in.
void Extend(const host::Object& object, TvVector& low, TvVector& high, bool& any)
{
    if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(&object)) {
        for (size_t i = 0; i < mesh->points().size(); ++i) {
            const TvVector& p = mesh->points()[i];
            if (!any) low = high = p;
            any = true;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    for (const auto& child : object.children()) Extend(*child, low, high, any);
}

nlohmann::ordered_json VectorJson(const TvVector& v)
{
    return nlohmann::ordered_json::array({static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}

} // namespace

const char* ExtensionOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Glb: return ".glb";
    case ExportKind::Gltf: return ".gltf";
    case ExportKind::Obj: return ".obj";
    case ExportKind::Json: return ".json";
    case ExportKind::Scene: return ".tvscene";
    }
    return "";
}

// The session is kept by reference and has to outlive this object.
TreeMaker::TreeMaker(const tolvo_cli::PluginSession& session)
    : session_(session), init_(tolvo_cli::NewObjectValues(session)), textures_(tolvo_cli::TexturesFor({}, false, nullptr)),
      bark_textures_(tolvo_cli::TexturesFor({}, true, nullptr))
{}

std::optional<TreeBuild> TreeMaker::Make(const TreeRequest& request, ExportKind kind, const std::function<bool()>& wanted)
{
    std::lock_guard lock(mutex_);
    // Asking after the lock is taken means a request dropped while it waited costs no build. An
    // empty function counts as wanted.
    if (wanted && !wanted()) return std::nullopt;
    const host::Description& description = session_.description();

    host::Document document;
    auto made = host::CreatePluginObject(session_.type());
    if (!made) throw tolvo_cli::Failure("the Tolvo object could not be made");
    made->set_name(session_.type().name);
    // The document owns the generator from here on and is what EncodeScene later saves; the
    // reference is good until Make returns.
    host::Object& generator = *document.Insert(std::move(made));
    tolvo_cli::Apply(generator, request.settings);
    if (request.leaf) tolvo_cli::PutFirst(generator, tolvo_cli::MakeLeaf(*request.leaf, request.leaf_name));

    const auto start = std::chrono::steady_clock::now();
    const host::Object* result = host::BuildGenerator(generator);
    const double build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    TreeBuild build;
    auto enabling = nlohmann::ordered_json::object();
    for (const host::Parameter& p : description.parameters) enabling[p.name] = host::CallGetDEnabling(generator, p.id);
    build.info["enabling"] = std::move(enabling);
    if (result == nullptr) throw tolvo_cli::Failure(tolvo_cli::NoGeometry(generator, description, init_));

    // The files, in memory: the scene file's bytes, or the export `tolvo grow` writes at its
    // defaults, textures and all, into a sink that keeps them.
    const std::string name = std::string("tree") + ExtensionOf(kind);
    if (kind == ExportKind::Scene) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!host::EncodeScene(document, bytes, &error)) throw tolvo_cli::Failure("cannot save the scene: " + error);
        build.files.push_back({name, std::string(bytes.begin(), bytes.end())});
    } else {
        if (kind != ExportKind::Json) tolvo_cli::CheckGeometry(*result);
        host::exporter::ExportRequest export_request;
        // Scene was handled above, so the last arm stands for Json alone; a new kind without its
        // own arm would be written as Json.
        export_request.format = kind == ExportKind::Glb    ? host::exporter::Format::Glb
                                : kind == ExportKind::Gltf ? host::exporter::Format::Gltf
                                : kind == ExportKind::Obj  ? host::exporter::Format::Obj
                                                           : host::exporter::Format::Json;
        export_request.path = name;
        export_request.generator = &generator;
        // The reciprocal turns host units into metres: at 100 units to the metre, say, the scale
        // is 0.01 and a length of 250 is written as 2.5.
        export_request.scale = 1.0 / tolvo_cli::HostUnitsPer(tolvo_cli::FileUnits::Metres);
        // A polygon object as first child counts as the request's own leaf shape. With no child
        // the cast yields null and the full texture set is used.
        const bool own_leaf_shape = dynamic_cast<const host::PolygonObject*>(generator.first_child()) != nullptr;
        const host::io::MaterialTextures& textures = own_leaf_shape ? bark_textures_ : textures_;
        if (!textures.empty()) export_request.textures = &textures;
        host::io::MemoryFiles files;
        const auto written = host::exporter::ExportTree(export_request, *result, files);
        if (!written) throw tolvo_cli::Failure(written.error());
        for (host::io::MemoryFiles::File& file : files.Take()) build.files.push_back({file.name, std::move(file.bytes)});
    }

    // What the page shows beside the tree.
    const tolvo_cli::TreeSize size = tolvo_cli::SizeOf(*result);
    TvVector low{}, high{};
    bool any = false;
    Extend(*result, low, high, any);
    const host::Container& c = generator.container();
    // The measured corners are the fallbacks, so Extend has to run first. Each corner is replaced
    // on its own, and only when the description knows the parameter and the container holds an
    // entry for it.
    if (const host::Parameter* p = description.FindByName("TREE_BBOX_MIN"); p != nullptr && c.Find(p->id) != nullptr)
        low = c.GetVector(p->id, low);
    if (const host::Parameter* p = description.FindByName("TREE_BBOX_MAX"); p != nullptr && c.Find(p->id) != nullptr)
        high = c.GetVector(p->id, high);
    size_t bytes = 0;
    for (const ExportFile& f : build.files) bytes += f.bytes.size();
    // Height follows the box, replaced corners included, and stays in host units whatever the
    // export's scale: y from -20 to 480 gives 500.
    build.info["stats"] = {
        {"points", size.wood.points + size.leaves.points},
        {"polygons", size.wood.polygons + size.leaves.polygons},
        {"triangles", Triangles(*result)},
        {"wood", MeshJson(size.wood)},
        {"leaves", MeshJson(size.leaves)},
        {"height", static_cast<double>(high.y - low.y)},
        {"build_ms", build_ms},
        {"bytes", bytes},
    };
    build.info["box"] = {{"min", VectorJson(low)}, {"max", VectorJson(high)}};
    // The version key is left out altogether when the parameter is unknown or unset, so a reader
    // cannot count on it.
    if (const host::Parameter* p = description.FindByName("TREE_VERSION"); p != nullptr && c.Find(p->id) != nullptr)
        build.info["version"] = c.GetString(p->id).value_or("");
    return build;
}

} // namespace tolvo_studio
