#include "GltfWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "ExportMesh.h"
#include "Materials.h"
#include "Tangents.h"
#include "ZeroArea.h"
#include "WindTag.h"
#include "platform/Paths.h"

namespace host::io {

namespace {

// One vertex of a primitive: the point it stands on, and what it carries there.
struct VertexKey {
    int32_t point;
    float uv[2];
    float normal[3];

    bool operator==(const VertexKey& o) const { return std::memcmp(this, &o, sizeof(VertexKey)) == 0; }
};
static_assert(sizeof(VertexKey) == 24, "VertexKey is compared as bytes and must have no padding");


std::string UriOfFileName(const std::string& name);

// Appends to the one buffer, every view starting on a 4-byte boundary.
class BufferBuilder {
public:
    explicit BufferBuilder(tinygltf::Model& model) : model_(model) {}

    int AddView(const void* data, size_t bytes, int target)
    {
        auto& buffer = model_.buffers[0].data;
        while (buffer.size() % 4 != 0) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        model_.bufferViews.push_back(std::move(view));
        return static_cast<int>(model_.bufferViews.size() - 1);
    }

    int AddAccessor(int view, int component_type, int type, size_t count, std::vector<double> min = {},
                    std::vector<double> max = {})
    {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.byteOffset = 0;
        a.componentType = component_type;
        a.type = type;
        a.count = count;
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        model_.accessors.push_back(std::move(a));
        return static_cast<int>(model_.accessors.size() - 1);
    }

private:
    tinygltf::Model& model_;
};

class ModelBuilder {
public:
    // With `texture_uris`, images are referred to by those URIs (a .gltf); without, their bytes
    // go into the buffer (a .glb).
    ModelBuilder(Progress* progress, const MaterialTextures* textures,
                 const std::map<const engine::TextureFile*, std::string>* texture_uris)
        : progress_(progress), textures_(textures), texture_uris_(texture_uris)
    {
        model_.buffers.emplace_back();
        model_.scenes.emplace_back();
        model_.defaultScene = 0;
    }

    // The node of `object` and, below it, of its children; -1 with `error` set on failure.
    int AddNode(const Object& object, std::string* error)
    {
        tinygltf::Node node;
        node.name = object.name();
        if (const auto* polygon_object = dynamic_cast<const PolygonObject*>(&object)) {
            if (polygon_object->polygons().size() != 0) {
                const int mesh = AddMesh(*polygon_object, error);
                if (mesh < 0) return -1;
                node.mesh = mesh;
            }
        }
        for (const auto& child : object.children()) {
            const int index = AddNode(*child, error);
            if (index < 0) return -1;
            node.children.push_back(index);
        }
        model_.nodes.push_back(std::move(node));
        return static_cast<int>(model_.nodes.size() - 1);
    }

    tinygltf::Model& model() { return model_; }

private:
    int Material(const std::string& selection)
    {
        const auto found = materials_.find(selection);
        if (found != materials_.end()) return found->second;
        const MaterialLook look = MaterialFor(selection);
        tinygltf::Material m;
        m.name = look.name;
        m.pbrMetallicRoughness.baseColorFactor = {look.base_colour[0], look.base_colour[1], look.base_colour[2], 1.0};
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.pbrMetallicRoughness.roughnessFactor = look.roughness;
        m.doubleSided = look.double_sided;
        if (textures_ != nullptr) {
            const engine::TextureFile* colour = selection == "tree"    ? (textures_->bark ? &*textures_->bark : nullptr)
                                                : selection == "leafs" ? (textures_->leaf ? &*textures_->leaf : nullptr)
                                                                       : nullptr;
            if (colour != nullptr) {
                // The picture carries the colour: the factor no longer tints it.
                m.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
                m.pbrMetallicRoughness.baseColorTexture.index = Texture(*colour);
            }
            if (selection == "tree" && textures_->bark_normal) m.normalTexture.index = Texture(*textures_->bark_normal);
            if (selection == "leafs" && colour != nullptr) {
                m.alphaMode = "MASK";
                m.alphaCutoff = textures_->alpha_cutoff;
            }
        }
        model_.materials.push_back(std::move(m));
        const int index = static_cast<int>(model_.materials.size() - 1);
        materials_.emplace(selection, index);
        return index;
    }

    // The texture of an image file, made once: its image (embedded or referred to), and a
    // sampler that repeats it, filtered, in both directions.
    int Texture(const engine::TextureFile& file)
    {
        if (const auto found = textures_made_.find(&file); found != textures_made_.end()) return found->second;
        if (model_.samplers.empty()) {
            tinygltf::Sampler sampler;
            sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
            sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
            model_.samplers.push_back(sampler);
        }
        tinygltf::Image image;
        image.mimeType = file.mime_type;
        if (texture_uris_ != nullptr) {
            image.uri = texture_uris_->at(&file);
            image.mimeType.clear(); // a URI's file tells its own kind
        } else {
            image.bufferView = BufferBuilder(model_).AddView(file.bytes.data(), file.bytes.size(), 0);
        }
        model_.images.push_back(std::move(image));
        tinygltf::Texture texture;
        texture.source = static_cast<int>(model_.images.size() - 1);
        texture.sampler = 0;
        model_.textures.push_back(texture);
        const int index = static_cast<int>(model_.textures.size() - 1);
        textures_made_.emplace(&file, index);
        return index;
    }

    int AddMesh(const PolygonObject& object, std::string* error)
    {
        auto prepared = PrepareMesh(object, error);
        if (!prepared) return -1;
        const ExportMesh& mesh = *prepared;
        for (const Vec3& p : mesh.points)
            for (double c : p)
                if (std::fabs(c) > FLT_MAX) {
                    *error = "a point of \"" + object.name() + "\" lies beyond the single-precision numbers of glTF";
                    return -1;
                }

        tinygltf::Mesh out;
        out.name = object.name();
        const engine::WindTag* wind = engine::WindOf(object);
        if (wind != nullptr && wind->points.size() != mesh.points.size()) wind = nullptr;
        for (const PolygonGroup& group : mesh.groups) out.primitives.push_back(AddPrimitive(mesh, group, wind));
        model_.meshes.push_back(std::move(out));
        return static_cast<int>(model_.meshes.size() - 1);
    }

    tinygltf::Primitive AddPrimitive(const ExportMesh& mesh, const PolygonGroup& group, const engine::WindTag* wind)
    {
        const bool has_uv = !mesh.uv.empty();
        // Every vertex belongs to one point: the vertices of a point are chained from it, and
        // a corner looks for its twin among those few, with no allocation per vertex.
        constexpr uint32_t kNone = UINT32_MAX;
        std::vector<uint32_t> first(mesh.points.size(), kNone);
        std::vector<uint32_t> next;
        std::vector<VertexKey> keys;
        std::vector<float> positions, normals, uvs;
        std::vector<uint32_t> indices;
        indices.reserve(group.polygons.size() * 6);

        auto vertex = [&](int32_t polygon, int corner) -> uint32_t {
            const TvPolygon& p = mesh.polygons[static_cast<size_t>(polygon)];
            const int32_t point = CornerOf(p, corner);
            const auto& n = mesh.normals[static_cast<size_t>(polygon)][static_cast<size_t>(corner)];
            VertexKey key{point, {0, 0}, {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])}};
            if (has_uv) {
                const Vec2& t = mesh.uv[static_cast<size_t>(polygon)][static_cast<size_t>(corner)];
                key.uv[0] = static_cast<float>(t[0]);
                key.uv[1] = static_cast<float>(t[1]);
            }
            uint32_t& chain = first[static_cast<size_t>(point)];
            for (uint32_t v = chain; v != kNone; v = next[v])
                if (keys[v] == key) return v;
            const auto v = static_cast<uint32_t>(keys.size());
            keys.push_back(key);
            next.push_back(chain);
            chain = v;
            const Vec3& q = mesh.points[static_cast<size_t>(point)];
            for (double c : q) positions.push_back(static_cast<float>(c));
            for (float c : key.normal) normals.push_back(c);
            if (has_uv) uvs.insert(uvs.end(), {key.uv[0], key.uv[1]});
            return v;
        };

        // Triangles without area (a branch's collapsed tip) are left out.
        for (int32_t polygon : group.polygons) {
            Advance(progress_);
            const TvPolygon& p = mesh.polygons[static_cast<size_t>(polygon)];
            const uint8_t area = engine::TrianglesWithArea(mesh.points, p);
            if ((area & engine::kFirstTriangle) != 0) {
                const uint32_t a = vertex(polygon, 0), b = vertex(polygon, 1), c = vertex(polygon, 2);
                indices.insert(indices.end(), {a, b, c});
            }
            if ((area & engine::kSecondTriangle) != 0) {
                const uint32_t a = vertex(polygon, 0), c = vertex(polygon, 2), d = vertex(polygon, 3);
                indices.insert(indices.end(), {a, c, d});
            }
        }

        const size_t count = keys.size();
        std::vector<double> lo(3, std::numeric_limits<double>::infinity()), hi(3, -std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], static_cast<double>(positions[i * 3 + k]));
                hi[k] = std::max(hi[k], static_cast<double>(positions[i * 3 + k]));
            }

        BufferBuilder buffer(model_);
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = Material(group.selection);
        primitive.attributes["POSITION"] = buffer.AddAccessor(
            buffer.AddView(positions.data(), positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count, lo, hi);
        primitive.attributes["NORMAL"] = buffer.AddAccessor(
            buffer.AddView(normals.data(), normals.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
        if (has_uv)
            primitive.attributes["TEXCOORD_0"] = buffer.AddAccessor(
                buffer.AddView(uvs.data(), uvs.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, count);

        // 16-bit indices while every index fits below 65535, which glTF reserves.
        int view;
        int component;
        if (count < 65535) {
            std::vector<uint16_t> small(indices.begin(), indices.end());
            view = buffer.AddView(small.data(), small.size() * sizeof(uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            component = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        } else {
            view = buffer.AddView(indices.data(), indices.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            component = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        }
        primitive.indices = buffer.AddAccessor(view, component, TINYGLTF_TYPE_SCALAR, indices.size());
        if (wind != nullptr) AddWind(primitive, keys, *wind);
        // A normal map needs the texture's frame at every vertex.
        if (has_uv && textures_ != nullptr && textures_->bark_normal && group.selection == "tree") {
            const std::vector<float> tangents = engine::VertexTangents(positions, normals, uvs, indices);
            primitive.attributes["TANGENT"] = buffer.AddAccessor(
                buffer.AddView(tangents.data(), tangents.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, count);
        }
        return primitive;
    }

    // Per vertex, the wind data of its point: three scalar attributes, and the same packed
    // into a colour for engines that read colours only.
    void AddWind(tinygltf::Primitive& primitive, const std::vector<VertexKey>& keys, const engine::WindTag& wind)
    {
        BufferBuilder buffer(model_);
        std::vector<float> level, position, phase;
        std::vector<uint8_t> colour;
        for (const VertexKey& key : keys) {
            const engine::WindPoint& w = wind.points[static_cast<size_t>(key.point)];
            level.push_back(w.level);
            position.push_back(w.position);
            phase.push_back(w.phase);
            auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
            colour.insert(colour.end(), {byte(w.level), byte(w.position * 255.0), byte(w.phase * 255.0), 255});
        }
        auto scalar = [&](const char* name, const std::vector<float>& values) {
            primitive.attributes[name] = buffer.AddAccessor(
                buffer.AddView(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, values.size());
        };
        scalar("_BRANCH_LEVEL", level);
        scalar("_BRANCH_POSITION", position);
        scalar("_BRANCH_PHASE", phase);
        const int colours = buffer.AddAccessor(buffer.AddView(colour.data(), colour.size(), TINYGLTF_TARGET_ARRAY_BUFFER),
                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, keys.size());
        model_.accessors[static_cast<size_t>(colours)].normalized = true;
        primitive.attributes["COLOR_0"] = colours;
    }

    tinygltf::Model model_;
    std::map<std::string, int> materials_;
    Progress* progress_;
    const MaterialTextures* textures_;
    const std::map<const engine::TextureFile*, std::string>* texture_uris_;
    std::map<const engine::TextureFile*, int> textures_made_;
};

// The texture files a .gltf refers to, beside it: their paths, and the URIs that name them.
std::map<const engine::TextureFile*, std::string> TexturesBeside(const MaterialTextures& textures,
                                                                 const std::string& gltf_path, bool uris)
{
    std::map<const engine::TextureFile*, std::string> out;
    for (const auto& [texture, role] : TextureRoles(textures)) {
        const std::string path = TexturePathBeside(gltf_path, role, *texture);
        out.emplace(texture, uris ? UriOfFileName(Utf8FromPath(PathFromUtf8(path).filename())) : path);
    }
    return out;
}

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

} // namespace

std::string GltfBufferPath(const std::string& gltf_path)
{
    return Utf8FromPath(PathFromUtf8(gltf_path).replace_extension(".bin"));
}

WriteResult WriteGltf(const Object& root, const GltfOptions& options, OutputFiles& files)
{
    std::string error;
    const bool textured = options.textures != nullptr && !options.textures->empty();
    std::map<const engine::TextureFile*, std::string> texture_uris;
    if (textured && !options.binary) texture_uris = TexturesBeside(*options.textures, options.path, true);
    ModelBuilder builder(options.progress, textured ? options.textures : nullptr,
                         textured && !options.binary ? &texture_uris : nullptr);
    // A build's result is a nameless null object: its children are the scene's top nodes,
    // rather than children of a node with nothing to show and no name to find it by.
    std::vector<const Object*> top;
    const bool scene_root = root.name().empty() && dynamic_cast<const PolygonObject*>(&root) == nullptr;
    if (scene_root) {
        for (const auto& child : root.children()) top.push_back(child.get());
    } else {
        top.push_back(&root);
    }
    tinygltf::Model& model = builder.model();
    if (scene_root && !options.root_name.empty() && !top.empty()) {
        // One node for the tree, so that it moves as one.
        tinygltf::Node tree;
        tree.name = options.root_name;
        for (const Object* object : top) {
            const int node = builder.AddNode(*object, &error);
            if (node < 0) return WriteResult::Failure(error);
            tree.children.push_back(node);
        }
        model.nodes.push_back(std::move(tree));
        top.assign(1, &root);
        model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    } else {
        for (const Object* object : top) {
            const int node = builder.AddNode(*object, &error);
            if (node < 0) return WriteResult::Failure(error);
            model.scenes[0].nodes.push_back(node);
        }
    }
    if (top.empty()) {
        // A scene must list at least one node: a file with nothing in it has no scene.
        model.scenes.clear();
        model.defaultScene = -1;
    }
    model.asset.version = "2.0";
    model.asset.generator = options.generator;
    const bool has_data = !model.buffers[0].data.empty();
    if (!has_data) model.buffers.clear(); // a buffer must not be empty

    try {
        tinygltf::TinyGLTF gltf;
        gltf.SetImageWriter(nullptr, nullptr); // images are written as they are, never encoded anew
        if (options.binary) {
            std::ostringstream bytes;
            gltf.WriteGltfSceneToStream(&model, bytes, false, true);
            std::ostream* out = files.Add(options.path, &error);
            if (out == nullptr) return WriteResult::Failure(error);
            *out << bytes.str();
            return WriteResult::Success();
        }

        // tinygltf's stream writer embeds every buffer in the JSON. The buffer goes into its own
        // file instead: it is taken out before the JSON is made and named in it afterwards.
        std::vector<unsigned char> data;
        if (has_data) data.swap(model.buffers[0].data);
        std::ostringstream text;
        gltf.WriteGltfSceneToStream(&model, text, true, false);
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.str());
        const std::string bin_path = GltfBufferPath(options.path);
        if (has_data) {
            auto& buffer = json["buffers"][0];
            buffer["byteLength"] = data.size();
            buffer["uri"] = UriOfFileName(Utf8FromPath(PathFromUtf8(bin_path).filename()));
        }
        std::ostream* out = files.Add(options.path, &error);
        if (out == nullptr) return WriteResult::Failure(error);
        *out << json.dump(2) << '\n';
        if (has_data) {
            std::ostream* bin = files.Add(bin_path, &error);
            if (bin == nullptr) return WriteResult::Failure(error);
            bin->write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        if (textured)
            for (const auto& [texture, path] : TexturesBeside(*options.textures, options.path, false))
                if (!StageTexture(*texture, path, files, &error)) return WriteResult::Failure(error);
        return WriteResult::Success();
    } catch (const std::exception& e) {
        return WriteResult::Failure(std::string("the glTF file could not be made: ") + e.what());
    }
}

} // namespace host::io
