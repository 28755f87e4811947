#include "host/io/GltfWriter.h"

#include <cstring>
#include <future>
#include <map>
#include <system_error>

#include "host/io/ExportSchedule.h"
#include "host/io/GltfBuffer.h"
#include "host/io/GltfDocument.h"
#include "host/io/GltfPrimitives.h"
#include "host/parallel/Parallel.h"
#include "host/platform/Paths.h"

namespace host::io {

namespace {

// One glTF export: the meshes made on the schedule (ExportSchedule.h) into primitives
// (GltfPrimitives.h), laid out in the document (GltfDocument.h), and the buffer written
// (GltfBuffer.h).
class GltfExport {
public:
    GltfExport(Progress* progress, double scale, const MaterialTextures* textures,
               const std::map<const TextureFile*, std::string>* texture_uris)
        : document_(textures, texture_uris), progress_(progress), scale_(scale), textures_(textures)
    {}

    // Adds up what the meshes write, and leave out, in `counted` (or nowhere).
    void CountInto(TrianglesWritten* counted) { counted_ = counted; }

    // The node of `object` and, below it, of its children; its index. Their meshes are made by
    // MakeMeshes. `consumed` is the object itself where it was given up (or null).
    int AddNode(const Object& object, Object* consumed)
    {
        std::optional<size_t> mesh;
        if (const auto* polygon_object = dynamic_cast<const PolygonObject*>(&object)) {
            if (polygon_object->polygons().size() != 0) {
                mesh = document_.AddMesh(object.name());
                sources_.push_back({polygon_object, static_cast<PolygonObject*>(consumed)});
            }
        }
        std::vector<int> children;
        for (const auto& child : object.children())
            children.push_back(AddNode(*child, consumed != nullptr ? child.get() : nullptr));
        return document_.AddNode(object.name(), mesh, children);
    }

    // A node holding the given ones as children; its index.
    int AddGroupNode(const std::string& name, const std::vector<int>& children)
    {
        return document_.AddNode(name, std::nullopt, children);
    }

    // Makes the meshes of the nodes added and lays them out, in order: after the last AddNode,
    // before the document is read. A failure is the first mesh in order that cannot be made.
    Result<void> MakeMeshes()
    {
        meshes_.resize(sources_.size());
        for (size_t k = 0; k < sources_.size(); k += 2) {
            const size_t pair = std::min<size_t>(2, sources_.size() - k);
            std::array<std::optional<Result<MeshPrimitives>>, 2> made;
            auto make = [&](size_t j, const MeshRequest& request) {
                made[j] = MakeMeshPrimitives(*sources_[k + j].object, sources_[k + j].consumed, request);
            };
            size_t polygons = 0;
            for (size_t j = 0; j < pair; ++j) polygons += sources_[k + j].object->polygons().size();
            if (schedule::MakeSideBySide(pair, polygons)) {
                uint64_t done_beside = 0; // told to the progress here, after: it shows on this thread
                schedule::MakePair([&](const std::function<void()>& prepared) { make(0, Request(prepared)); },
                                   [&] { make(1, Request({}, &done_beside)); });
                Advance(progress_, done_beside);
            } else {
                for (size_t j = 0; j < pair && (j == 0 || made[0]->ok()); ++j) make(j, Request({}));
            }
            for (size_t j = 0; j < pair; ++j)
                if (!made[j]->ok()) return Result<void>::Failure(made[j]->error());
            for (size_t j = 0; j < pair; ++j) {
                MeshPrimitives& mesh = meshes_[k + j] = std::move(**made[j]);
                for (Primitive& p : mesh.primitives) {
                    if (counted_ != nullptr) {
                        (mesh.leaves ? counted_->leaves : counted_->wood) += p.triangles;
                        counted_->left_out += p.left_out;
                    }
                    document_.AddPrimitive(k + j, p);
                }
            }
        }
        StartTangentsWhileWriting();
        return Result<void>::Success();
    }

    GltfDocument& document() { return document_; }

    // Writes the buffer; false when the stream failed.
    bool WriteBufferTo(std::ostream& out, size_t padded_bytes)
    {
        return WriteBuffer(document_.views(), document_.buffer_bytes(), tangents_, out, padded_bytes);
    }

private:
    // The object a mesh is made of, and the same where it was given up (or null).
    struct Source {
        const PolygonObject* object;
        PolygonObject* consumed;
    };

    // How a mesh is made; its polygons done told to the progress, or added to `done_beside`.
    MeshRequest Request(std::function<void()> prepared, uint64_t* done_beside = nullptr) const
    {
        MeshRequest request;
        request.scale = scale_;
        request.tangents = textures_ != nullptr && textures_->bark_normal;
        request.prepared = std::move(prepared);
        if (done_beside != nullptr) request.done = [done_beside](uint64_t n) { *done_beside += n; };
        else request.done = [progress = progress_](uint64_t n) { Advance(progress, n); };
        return request;
    }

    // The tangents left for later are made on a thread of their own while the file's first
    // bytes are written; the buffer writer waits for them where they go.
    void StartTangentsWhileWriting()
    {
        std::vector<Primitive*> later;
        for (MeshPrimitives& m : meshes_)
            for (Primitive& p : m.primitives)
                if (p.tangents_later) later.push_back(&p);
        if (later.empty()) return;
        auto make = [later] {
            for (Primitive* p : later) MakeTangents(*p);
        };
        if (!StepsOnThreads()) return make();
        try {
            tangents_ = std::async(std::launch::async, make);
        } catch (const std::system_error&) {
            make(); // no thread to be had
        }
    }

    GltfDocument document_;
    std::vector<Source> sources_;        // per mesh
    std::vector<MeshPrimitives> meshes_; // per mesh, their arrays where the views point
    Progress* progress_;
    TrianglesWritten* counted_ = nullptr;
    double scale_;
    const MaterialTextures* textures_;
    // The tangents made while the file is written; last, so that it is waited for before the
    // arrays it writes into go.
    std::future<void> tangents_;
};

// A file name as a relative URI: every byte but the unreserved ones percent-encoded.
std::string UriOfFileName(const std::string& name)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) != 0 && c < 0x80) out += static_cast<char>(c);
        else if (c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The texture files a .gltf refers to, beside it: their paths, or the URIs that name them.
std::map<const TextureFile*, std::string> TexturesBeside(const MaterialTextures& textures, const std::string& gltf_path,
                                                         bool uris)
{
    std::map<const TextureFile*, std::string> out;
    for (const auto& [texture, role] : TextureRoles(textures)) {
        const std::string path = TexturePathBeside(gltf_path, role, *texture);
        out.emplace(texture, uris ? UriOfFileName(Utf8FromPath(PathFromUtf8(path).filename())) : path);
    }
    return out;
}

void PutU32(std::string& out, uint32_t v)
{
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>(v >> 24)};
    out.append(bytes, 4);
}

} // namespace

std::string GltfBufferPath(const std::string& gltf_path)
{
    return Utf8FromPath(PathFromUtf8(gltf_path).replace_extension(".bin"));
}

namespace {

// The file of `root`; `consumed` is the root itself where it was given up (its arrays are
// released as they are written), else null.
Result<void> Write(const Object& root, Object* consumed, const GltfOptions& options, OutputSink& files)
{
    std::string error;
    {
        const MaterialTextures* textures = options.textures != nullptr && !options.textures->empty() ? options.textures : nullptr;
        std::map<const TextureFile*, std::string> texture_uris;
        if (textures != nullptr && !options.binary) texture_uris = TexturesBeside(*textures, options.path, true);
        GltfExport scene(options.progress, options.scale, textures,
                         textures != nullptr && !options.binary ? &texture_uris : nullptr);
        if (options.counted != nullptr) *options.counted = {};
        scene.CountInto(options.counted);
        // A build's result is a nameless null object: its children are the scene's top nodes,
        // rather than children of a node with nothing to show and no name to find it by; or,
        // given a root name, the children of one node of that name, so that the tree moves as one.
        // With the tree given up, each object goes along as itself, whose arrays may be released.
        const bool given_up = consumed != nullptr;
        std::vector<std::pair<const Object*, Object*>> top;
        const bool scene_root = root.name().empty() && dynamic_cast<const PolygonObject*>(&root) == nullptr;
        if (scene_root) {
            for (const auto& child : root.children()) top.emplace_back(child.get(), given_up ? child.get() : nullptr);
        } else {
            top.emplace_back(&root, consumed);
        }
        std::vector<int> scene_nodes;
        for (const auto& [object, own] : top) scene_nodes.push_back(scene.AddNode(*object, own));
        if (const Result<void> made = scene.MakeMeshes(); !made) return made;
        if (scene_root && !options.root_name.empty() && !scene_nodes.empty())
            scene_nodes.assign(1, scene.AddGroupNode(options.root_name, scene_nodes));

        const size_t bytes = scene.document().buffer_bytes();
        if (options.binary) {
            if (bytes > UINT32_MAX - 64)
                return Result<void>::Failure("the tree is too large for one .glb file (at most 4 GiB); write a .gltf instead");
            std::string json = scene.document().ToJson(scene_nodes, options.generator, nullptr).dump();
            json.append((4 - json.size() % 4) % 4, ' ');
            const size_t padded = (bytes + 3) / 4 * 4;
            const size_t total = 12 + 8 + json.size() + (bytes > 0 ? 8 + padded : 0);
            if (total > UINT32_MAX)
                return Result<void>::Failure("the tree is too large for one .glb file (at most 4 GiB); write a .gltf instead");
            std::string head = "glTF";
            PutU32(head, 2);
            PutU32(head, static_cast<uint32_t>(total));
            PutU32(head, static_cast<uint32_t>(json.size()));
            PutU32(head, 0x4E4F534A); // JSON
            head += json;
            if (bytes > 0) {
                PutU32(head, static_cast<uint32_t>(padded));
                PutU32(head, 0x004E4942); // BIN
            }
            std::ostream* out = files.Add(options.path, &error);
            if (out == nullptr) return Result<void>::Failure(error);
            out->write(head.data(), static_cast<std::streamsize>(head.size()));
            if (bytes > 0 && !scene.WriteBufferTo(*out, padded)) return Result<void>::Failure("cannot write " + options.path);
            return Result<void>::Success();
        }

        const std::string bin_path = GltfBufferPath(options.path);
        const std::string uri = UriOfFileName(Utf8FromPath(PathFromUtf8(bin_path).filename()));
        const std::string text = scene.document().ToJson(scene_nodes, options.generator, &uri).dump(2) + "\n";
        std::ostream* out = files.Add(options.path, &error);
        if (out == nullptr) return Result<void>::Failure(error);
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (bytes > 0) {
            std::ostream* bin = files.Add(bin_path, &error);
            if (bin == nullptr) return Result<void>::Failure(error);
            if (!scene.WriteBufferTo(*bin, bytes)) return Result<void>::Failure("cannot write " + bin_path);
        }
        if (textures != nullptr)
            for (const auto& [texture, path] : TexturesBeside(*textures, options.path, false))
                if (!StageTexture(*texture, path, files, &error)) return Result<void>::Failure(error);
        return Result<void>::Success();
    }
}

} // namespace

Result<void> WriteGltf(const Object& root, const GltfOptions& options, OutputSink& files)
{
    return Guarded("the glTF file", [&] { return Write(root, nullptr, options, files); });
}

Result<void> WriteGltf(ConsumedTree& root, const GltfOptions& options, OutputSink& files)
{
    if (!root) return Result<void>::Failure("the glTF file could not be made: no tree was given");
    return Guarded("the glTF file", [&] { return Write(*root, root.get(), options, files); });
}

} // namespace host::io
