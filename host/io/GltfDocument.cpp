/*
 * Collects nodes, meshes, materials and pictures in tables and turns them into one JSON document
 * at the end. AddPrimitive settles the material, lays out a view per array and keeps a record of
 * view numbers and counts; the accessors come into being only when ToJson walks those records. The
 * parts of a glTF file refer to each other by position, so the tables are only appended to and an
 * index once handed out stays good. Views hold addresses, not bytes, so primitives and pictures
 * must stay in place until the buffer is written.
 */
#include "host/io/GltfDocument.h"

#include "host/io/Materials.h"
#include "host/model/TreeNames.h"

namespace host::io {

namespace {

using Json = nlohmann::json; // keys in sorted order, as the files have always had them

// The codes glTF defines for component types, view targets, the drawing mode and texture filters.
// They go into the file as they are.
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;
constexpr int kLinear = 9729;
constexpr int kLinearMipmapLinear = 9987;

// Releases `array` when called. A primitive's arrays stay where they are while the document
// grows: the primitives of a mesh are made at once, and moving their mesh's record does not
// move them.
template <class Array>
std::function<void()> Release(Array& array)
{
    // The temporary takes over the array's memory and gives it up at the end of the statement,
    // leaving the array empty. The capture is a reference, so the primitive must still exist when
    // this is called.
    return [&array] { Array().swap(array); };
}

// A named constant, so that the choice of picture in Material yields a reference and copies
// nothing: Texture looks files up by address, and a copy would have another one.
const std::optional<TextureFile> kNoTexture{};

} // namespace

GltfDocument::GltfDocument(const MaterialTextures* textures, const std::map<const TextureFile*, std::string>* texture_uris)
    : textures_(textures), texture_uris_(texture_uris)
{}

int GltfDocument::AddNode(const std::string& name, std::optional<size_t> mesh, const std::vector<int>& children)
{
    // The mesh and child indices are written unchecked, so they must come from AddMesh and from
    // AddNode.
    Json node = Json::object();
    if (mesh) node["mesh"] = *mesh;
    if (!name.empty()) node["name"] = name;
    if (!children.empty()) node["children"] = children;
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
}

size_t GltfDocument::AddMesh(const std::string& name)
{
    meshes_.push_back({name, {}});
    return meshes_.size() - 1;
}

int GltfDocument::AddView(const void* data, size_t bytes, int target, std::function<void()> release)
{
    // Rounds up to the next multiple of 4: after 10 bytes the view starts at 12, after 12 it
    // starts at 12 too. The gap of at most three bytes belongs to no view.
    const size_t offset = (buffer_bytes_ + 3) / 4 * 4;
    views_.push_back({data, bytes, offset, target, std::move(release)});
    buffer_bytes_ = offset + bytes;
    return static_cast<int>(views_.size() - 1);
}

void GltfDocument::AddPrimitive(size_t mesh, Primitive& p)
{
    PrimitiveLayout out;
    out.vertex_count = p.vertex_count;
    // Comes before the primitive's own views, since a material's first use may add views for its
    // embedded pictures.
    out.material = Material(p.selection);
    Attribute position{"POSITION", "VEC3",
                       AddView(p.positions.data(), p.positions.size() * sizeof(float), kArrayBuffer, Release(p.positions))};
    // The bounds are copied from the primitive, so the accessor can be written after the positions
    // are released.
    position.bounds = true;
    position.min = p.min;
    position.max = p.max;
    out.attributes.push_back(position);
    out.attributes.push_back(
        {"NORMAL", "VEC3", AddView(p.normals.data(), p.normals.size() * sizeof(float), kArrayBuffer, Release(p.normals))});
    if (p.has_uv)
        out.attributes.push_back(
            {"TEXCOORD_0", "VEC2", AddView(p.uvs.data(), p.uvs.size() * sizeof(float), kArrayBuffer, Release(p.uvs))});
    // The tangents may be sized but not yet computed. Only their address and length are taken
    // here, so the array must not be resized afterwards.
    if (!p.tangents.empty()) {
        out.attributes.push_back(
            {"TANGENT", "VEC4",
             AddView(p.tangents.data(), p.tangents.size() * sizeof(float), kArrayBuffer, Release(p.tangents))});
        // Relies on the tangents' view being the last one added; no other AddView may come
        // between.
        views_.back().made_later = p.tangents_later;
    }
    // Four colour bytes per vertex show that the wind data was made. The second test is needed
    // because without vertices 0 equals 0. These views get no release function, so their arrays
    // stay with the primitive.
    if (p.wind_colour.size() == p.vertex_count * 4 && p.vertex_count > 0) {
        auto scalar = [&](const char* name, const LargeVector<float>& values) {
            out.attributes.push_back({name, "SCALAR", AddView(values.data(), values.size() * sizeof(float), kArrayBuffer)});
        };
        scalar("_BRANCH_LEVEL", p.wind_level);
        scalar("_BRANCH_POSITION", p.wind_position);
        scalar("_BRANCH_PHASE", p.wind_phase);
        Attribute colour{"COLOR_0", "VEC4", AddView(p.wind_colour.data(), p.wind_colour.size(), kArrayBuffer)};
        colour.component = kUnsignedByte;
        colour.normalized = true;
        out.attributes.push_back(colour);
    }
    // Whichever index array is filled decides the width, and the flag is kept so that the
    // accessor's component type matches the bytes in the view.
    out.short_indices = !p.short_indices.empty();
    out.index_count = out.short_indices ? p.short_indices.size() : p.indices.size();
    if (!out.short_indices)
        out.index_view = AddView(p.indices.data(), p.indices.size() * sizeof(uint32_t), kElementArrayBuffer, Release(p.indices));
    else
        out.index_view = AddView(p.short_indices.data(), p.short_indices.size() * sizeof(uint16_t), kElementArrayBuffer,
                                 Release(p.short_indices));
    meshes_[mesh].primitives.push_back(std::move(out));
}

int GltfDocument::Material(const std::string& selection)
{
    const auto found = material_index_.find(selection);
    if (found != material_index_.end()) return found->second;
    const MaterialLook look = MaterialFor(selection);
    // What glTF takes as the default is left out, as readers expect.
    Json pbr = Json::object();
    const std::array<double, 4> factor{look.base_colour[0], look.base_colour[1], look.base_colour[2], 1.0};
    if (factor != std::array<double, 4>{1, 1, 1, 1}) pbr["baseColorFactor"] = factor;
    // Written even though it is 0, because glTF takes a missing metallicFactor as 1.
    pbr["metallicFactor"] = 0.0;
    if (look.roughness != 1.0) pbr["roughnessFactor"] = look.roughness;
    Json m = Json::object();
    if (textures_ != nullptr) {
        const auto& picture = selection == kWoodSelection     ? textures_->bark
                              : selection == kLeavesSelection ? textures_->leaf
                                                              : kNoTexture;
        if (picture) {
            // The picture carries the colour: the factor no longer tints it.
            pbr.erase("baseColorFactor");
            pbr["baseColorTexture"] = {{"index", Texture(*picture)}};
        }
        if (selection == kWoodSelection && textures_->bark_normal)
            m["normalTexture"] = {{"index", Texture(*textures_->bark_normal)}};
        // The cutoff tests the picture's alpha, so leaves without a picture stay opaque.
        if (selection == kLeavesSelection && picture) {
            m["alphaMode"] = "MASK";
            m["alphaCutoff"] = textures_->alpha_cutoff;
        }
    }
    if (!look.name.empty()) m["name"] = look.name;
    if (look.double_sided) m["doubleSided"] = true;
    m["pbrMetallicRoughness"] = std::move(pbr);
    materials_.push_back(std::move(m));
    const int index = static_cast<int>(materials_.size() - 1);
    // Remembered per selection, so a later primitive of the same selection gets this index and
    // adds neither material nor pictures.
    material_index_.emplace(selection, index);
    return index;
}

// The texture of an image file, made once: its image (embedded or referred to), and a sampler
// that repeats it, filtered, in both directions.
int GltfDocument::Texture(const TextureFile& file)
{
    // The key is the file's address, not its content: two equal files at different addresses give
    // two textures.
    if (const auto found = texture_index_.find(&file); found != texture_index_.end()) return found->second;
    // One sampler serves every texture, hence the fixed index 0 below. No wrap modes are written,
    // as glTF repeats by default.
    if (samplers_.empty()) samplers_.push_back({{"magFilter", kLinear}, {"minFilter", kLinearMipmapLinear}});
    Json image = Json::object();
    if (texture_uris_ != nullptr) {
        image["uri"] = texture_uris_->at(&file); // a URI's file tells its own kind
    } else {
        // Target 0 keeps the field out of the view's JSON, and no release is passed because the
        // bytes belong to the caller's textures.
        image["bufferView"] = AddView(file.bytes.data(), file.bytes.size(), 0);
        image["mimeType"] = file.mime_type;
    }
    images_.push_back(std::move(image));
    textures_json_.push_back({{"sampler", 0}, {"source", images_.size() - 1}});
    const int index = static_cast<int>(textures_json_.size() - 1);
    texture_index_.emplace(&file, index);
    return index;
}

Json GltfDocument::AccessorJson(const Attribute& a, size_t count)
{
    // No byteOffset is needed, as each attribute has a view to itself and starts at its first
    // byte.
    Json accessor = {{"bufferView", a.view}, {"componentType", a.component}, {"count", count}, {"type", a.type}};
    if (a.normalized) accessor["normalized"] = true;
    if (a.bounds) {
        accessor["min"] = a.min;
        accessor["max"] = a.max;
    }
    return accessor;
}

Json GltfDocument::IndexAccessorJson(const PrimitiveLayout& p)
{
    return {{"bufferView", p.index_view},
            {"componentType", p.short_indices ? kUnsignedShort : kUnsignedInt},
            {"count", p.index_count},
            {"type", "SCALAR"}};
}

Json GltfDocument::BufferViewJson(const View& v)
{
    Json view = {{"buffer", 0}, {"byteLength", v.bytes}};
    if (v.target != 0) view["target"] = v.target;
    if (v.offset > 0) view["byteOffset"] = v.offset;
    return view;
}

// The mesh, its primitives' accessors appended to `accessors` in order.
Json GltfDocument::MeshJson(const MeshLayout& m, Json& accessors) const
{
    Json primitives = Json::array();
    for (const PrimitiveLayout& p : m.primitives) {
        Json attributes = Json::object();
        for (const Attribute& a : p.attributes) {
            // The size before the push is the index the accessor is about to get. Starting from an
            // empty list, a primitive with POSITION and NORMAL takes 0 and 1, its indices take 2,
            // and the next primitive begins at 3.
            attributes[a.name] = accessors.size();
            accessors.push_back(AccessorJson(a, p.vertex_count));
        }
        Json primitive = {
            {"attributes", std::move(attributes)}, {"indices", accessors.size()}, {"material", p.material}, {"mode", kTriangles}};
        accessors.push_back(IndexAccessorJson(p));
        primitives.push_back(std::move(primitive));
    }
    Json mesh = {{"primitives", std::move(primitives)}};
    if (!m.name.empty()) mesh["name"] = m.name;
    return mesh;
}

nlohmann::json GltfDocument::ToJson(const std::vector<int>& scene_nodes, const std::string& generator,
                                    const std::string* buffer_uri) const
{
    nlohmann::json doc = nlohmann::json::object();
    nlohmann::json accessors = nlohmann::json::array();
    nlohmann::json views = nlohmann::json::array();
    // Uses only sizes, offsets and targets, never the bytes, so the JSON can be made while
    // tangents are still being computed.
    for (const View& v : views_) views.push_back(BufferViewJson(v));
    nlohmann::json meshes = nlohmann::json::array();
    for (const MeshLayout& m : meshes_) meshes.push_back(MeshJson(m, accessors));
    // Moved only after every mesh has appended its accessors. Empty lists are left out here and
    // below, since glTF does not allow empty top-level arrays.
    if (!accessors.empty()) doc["accessors"] = std::move(accessors);
    nlohmann::json asset = {{"version", "2.0"}};
    if (!generator.empty()) asset["generator"] = generator;
    doc["asset"] = std::move(asset);
    if (!views.empty()) doc["bufferViews"] = std::move(views);
    if (buffer_bytes_ > 0) {
        // The length ends with the last view; any padding after it is not counted. Without a URI,
        // the buffer is the binary chunk of a .glb.
        nlohmann::json buffer = {{"byteLength", buffer_bytes_}};
        if (buffer_uri != nullptr) buffer["uri"] = *buffer_uri;
        doc["buffers"] = nlohmann::json::array({std::move(buffer)});
    }
    if (!images_.empty()) doc["images"] = images_;
    if (!materials_.empty()) doc["materials"] = materials_;
    if (!meshes.empty()) doc["meshes"] = std::move(meshes);
    if (!nodes_.empty()) doc["nodes"] = nodes_;
    if (!samplers_.empty()) doc["samplers"] = samplers_;
    if (!scene_nodes.empty()) {
        doc["scene"] = 0;
        doc["scenes"] = nlohmann::json::array({{{"nodes", scene_nodes}}});
    }
    if (!textures_json_.empty()) doc["textures"] = textures_json_;
    return doc;
}

} // namespace host::io
