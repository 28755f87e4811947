// The glTF writer's document: the view table (the runs of the one buffer, each on a 4-byte
// boundary) and a plain serialiser of the JSON, one function per kind of glTF object (asset,
// buffer, buffer view, accessor, mesh, material, texture, image, sampler, node, scene). It
// processes nothing: the primitives come made (GltfPrimitives.h), and their arrays stay where
// they are; a view points into them until GltfBuffer writes it.
#ifndef TOLVO_HOST_IO_GLTFDOCUMENT_H
#define TOLVO_HOST_IO_GLTFDOCUMENT_H

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/io/GltfPrimitives.h"
#include "host/io/MaterialTextures.h"

namespace host::io {

// A run of bytes of the one buffer: the bytes are written from `data` when the file is.
struct View {
    const void* data;
    size_t bytes;
    size_t offset;                 // in the buffer, on a 4-byte boundary
    int target;                    // 0 for none (an image's bytes)
    std::function<void()> release; // releases the array the bytes are in, where the writer owns it
    bool made_later = false;       // its bytes are made while the file is written (Primitive::tangents_later)
};

class GltfDocument {
public:
    // With `texture_uris`, images are referred to by those URIs (a .gltf); without, their bytes
    // go into the buffer (a .glb). `textures` (or null) must outlive the writing of the file.
    GltfDocument(const MaterialTextures* textures, const std::map<const TextureFile*, std::string>* texture_uris);

    // A node of `name` (none where empty) with a mesh (a slot AddMesh made) and children; its index.
    int AddNode(const std::string& name, std::optional<size_t> mesh, const std::vector<int>& children);
    // A mesh of `name`, its primitives added later; its index.
    size_t AddMesh(const std::string& name);
    // Lays out `p` as the next primitive of `mesh`: its material (made once per selection), and a
    // view for each of its arrays, which the buffer writer may release once written.
    void AddPrimitive(size_t mesh, Primitive& p);

    // The JSON of the file, with `scene_nodes` as the scene's; with `buffer_uri`, the buffer is
    // named as a file of that URI.
    nlohmann::json ToJson(const std::vector<int>& scene_nodes, const std::string& generator, const std::string* buffer_uri) const;

    std::vector<View>& views() { return views_; }
    // The length of the buffer, without padding after its last view.
    size_t buffer_bytes() const { return buffer_bytes_; }

private:
    static constexpr int kFloat = 5126; // the component type of most attributes

    // One vertex attribute of a primitive, as its accessor describes it.
    struct Attribute {
        const char* name; // POSITION, NORMAL, TEXCOORD_0, ...
        const char* type; // VEC2, VEC3, ...
        int view;
        bool bounds = false; // whether the accessor carries min and max (POSITION must)
        std::array<double, 3> min{}, max{};
        int component = kFloat;
        bool normalized = false; // integers read as 0 to 1 (COLOR_0's bytes)
    };
    struct PrimitiveLayout {
        size_t vertex_count = 0;
        std::vector<Attribute> attributes;
        int index_view = -1;
        bool short_indices = false;
        size_t index_count = 0;
        int material = 0;
    };
    struct MeshLayout {
        std::string name;
        std::vector<PrimitiveLayout> primitives;
    };

    int AddView(const void* data, size_t bytes, int target, std::function<void()> release = {});
    int Material(const std::string& selection);
    int Texture(const TextureFile& file);

    static nlohmann::json AccessorJson(const Attribute& a, size_t count);
    static nlohmann::json IndexAccessorJson(const PrimitiveLayout& p);
    static nlohmann::json BufferViewJson(const View& v);
    nlohmann::json MeshJson(const MeshLayout& m, nlohmann::json& accessors) const;

    const MaterialTextures* textures_;
    const std::map<const TextureFile*, std::string>* texture_uris_;
    std::vector<View> views_;
    size_t buffer_bytes_ = 0;
    std::vector<MeshLayout> meshes_;
    nlohmann::json materials_ = nlohmann::json::array();
    std::map<std::string, int> material_index_;
    std::map<const TextureFile*, int> texture_index_;
    nlohmann::json images_ = nlohmann::json::array(), samplers_ = nlohmann::json::array(),
                   textures_json_ = nlohmann::json::array();
    nlohmann::json nodes_ = nlohmann::json::array();
};

} // namespace host::io

#endif
