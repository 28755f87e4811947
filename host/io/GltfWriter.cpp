#include "host/io/GltfWriter.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "host/io/ExportMesh.h"
#include "host/io/Materials.h"
#include "host/platform/Paths.h"

namespace host::io {

namespace {

using Json = nlohmann::json; // keys in sorted order, as the files have always had them

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;

// A run of bytes of the one buffer: the bytes are written from `data` when the file is.
struct View {
    const void* data;
    size_t bytes;
    size_t offset; // in the buffer, on a 4-byte boundary
    int target;
};

// One vertex attribute of a primitive, as its accessor describes it.
struct Attribute {
    const char* name; // POSITION, NORMAL, TEXCOORD_0, ...
    const char* type; // VEC2, VEC3, ...
    int view;
    bool bounds = false; // whether the accessor carries min and max (POSITION must)
    std::array<double, 3> min{}, max{};
};

// The vertices and triangles of one polygon group, in the arrays that go into the file as
// they are. A vertex is made for each distinct (point, texture coordinate, normal) in the
// order the corners first name it.
struct Primitive {
    size_t vertex_count = 0;
    bool has_uv = false;
    LargeVector<float> positions, normals, uvs;
    LargeVector<uint32_t> indices;
    LargeVector<uint16_t> short_indices; // instead of indices while every index fits below 65535
    int material = 0;
    std::vector<Attribute> attributes;
    int index_view = -1;
};

// Finds the vertex a corner makes, or makes it. The vertices of one point are chained from
// it, and a corner compares itself with those few; a point that gathers many vertices (a
// shape whose polygons all share a few points) has them looked up in a hash set instead, so
// that the work stays linear however the points are shared.
class VertexSplit {
public:
    VertexSplit(const ExportMesh& mesh, Primitive& out, size_t corners)
        : mesh_(mesh), out_(out), first_(mesh.point_count(), kNone)
    {
        // Sized once for the most vertices the group can make; pages that stay unused are
        // never touched. A 32-bit process has too little address space to spare for it.
        const size_t reserve = sizeof(void*) >= 8 ? corners : 0;
        out_.positions.reserve(reserve * 3);
        out_.normals.reserve(reserve * 3);
        if (mesh.has_uv) out_.uvs.reserve(reserve * 2);
        point_of_.reserve(reserve);
        next_.reserve(reserve);
    }

    uint32_t Vertex(size_t polygon, int corner)
    {
        const auto point = static_cast<uint32_t>(CornerOf(mesh_.polygons[polygon], corner));
        // The candidate goes to the end of the arrays; it stays there if it is new.
        const auto v = static_cast<uint32_t>(point_of_.size());
        const Normal& n = mesh_.normals[polygon][static_cast<size_t>(corner)];
        out_.normals.insert(out_.normals.end(), n.begin(), n.end());
        if (mesh_.has_uv) {
            const Vec2 t = mesh_.Uv(polygon, corner);
            out_.uvs.push_back(static_cast<float>(t[0]));
            out_.uvs.push_back(static_cast<float>(t[1]));
        }
        point_of_.push_back(point);

        uint32_t& chain = first_[point];
        if (chain == kHashed) {
            const uint32_t found = Insert(v);
            if (found != v) return Drop(found);
            return Keep(v, point);
        }
        size_t length = 0;
        for (uint32_t w = chain; w != kNone; w = next_[w], ++length)
            if (Same(w, v)) return Drop(w);
        next_.push_back(chain);
        chain = v;
        if (length + 1 >= kChainLimit) {
            for (uint32_t w = chain; w != kNone; w = next_[w]) Insert(w);
            chain = kHashed;
        }
        return Keep(v, point);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kHashed = UINT32_MAX - 1;
    static constexpr size_t kChainLimit = 16;

    static uint64_t Mix(uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    uint64_t HashOf(uint32_t v) const
    {
        uint32_t words[6] = {point_of_[v], 0, 0, 0, 0, 0};
        std::memcpy(words + 1, out_.normals.data() + size_t{v} * 3, 3 * sizeof(float));
        if (mesh_.has_uv) std::memcpy(words + 4, out_.uvs.data() + size_t{v} * 2, 2 * sizeof(float));
        uint64_t h = 0;
        for (int i = 0; i < 6; i += 2) h = Mix(h ^ (uint64_t{words[i]} | uint64_t{words[i + 1]} << 32));
        return h;
    }

    // Open addressing over vertex indices, at most half full, each slot with the vertex's
    // hash so that a probe rarely needs to look at the vertex itself. Answers the vertex equal
    // to v that is there already, or puts v in and answers it.
    uint32_t Insert(uint32_t v)
    {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        const auto hash = static_cast<uint32_t>(HashOf(v) >> 32);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.vertex == kNone) {
                slot = {v, hash};
                ++used_;
                return v;
            }
            if (slot.hash == hash && Same(slot.vertex, v)) return slot.vertex;
        }
    }

    void Grow()
    {
        LargeVector<Slot> old(std::max<size_t>(64, slots_.size() * 2), Slot{kNone, 0});
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.vertex == kNone) continue;
            size_t at = s.hash & mask;
            while (slots_[at].vertex != kNone) at = (at + 1) & mask;
            slots_[at] = s;
        }
    }

    // Whether vertices a and b carry the same bits.
    bool Same(uint32_t a, uint32_t b) const
    {
        if (point_of_[a] != point_of_[b]) return false;
        if (std::memcmp(out_.normals.data() + size_t{a} * 3, out_.normals.data() + size_t{b} * 3, 3 * sizeof(float)) != 0)
            return false;
        return !mesh_.has_uv ||
               std::memcmp(out_.uvs.data() + size_t{a} * 2, out_.uvs.data() + size_t{b} * 2, 2 * sizeof(float)) == 0;
    }

    // The candidate at the end equals vertex w: it goes.
    uint32_t Drop(uint32_t w)
    {
        out_.normals.resize(out_.normals.size() - 3);
        if (mesh_.has_uv) out_.uvs.resize(out_.uvs.size() - 2);
        point_of_.pop_back();
        return w;
    }

    uint32_t Keep(uint32_t v, uint32_t point)
    {
        if (next_.size() <= v) next_.push_back(kNone); // hashed points keep no chain
        const Vec3 p = mesh_.Point(point);
        for (double c : p) out_.positions.push_back(static_cast<float>(c));
        return v;
    }

    const ExportMesh& mesh_;
    Primitive& out_;
    LargeVector<uint32_t> first_;    // per point: its last vertex, kNone, or kHashed
    LargeVector<uint32_t> next_;     // per vertex: the one before it on its point's chain
    LargeVector<uint32_t> point_of_; // per vertex
    struct Slot {
        uint32_t vertex;
        uint32_t hash;
    };
    LargeVector<Slot> slots_; // the vertices of the points that left their chains
    size_t used_ = 0;
};

// Everything of the file but the bytes of its buffer, gathered before a byte is written:
// the JSON chunk names the length of every view.
class GltfScene {
public:
    GltfScene(Progress* progress, double scale) : progress_(progress), scale_(scale) {}

    // The node of `object` and, below it, of its children; -1 with `error` set on failure.
    int AddNode(const Object& object, std::string* error)
    {
        Json node = Json::object();
        if (const auto* polygon_object = dynamic_cast<const PolygonObject*>(&object)) {
            if (polygon_object->polygons().size() != 0) {
                const int mesh = AddMesh(*polygon_object, error);
                if (mesh < 0) return -1;
                node["mesh"] = mesh;
            }
        }
        if (!object.name().empty()) node["name"] = object.name();
        Json children = Json::array();
        for (const auto& child : object.children()) {
            const int index = AddNode(*child, error);
            if (index < 0) return -1;
            children.push_back(index);
        }
        if (!children.empty()) node["children"] = std::move(children);
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size() - 1);
    }

    // The JSON of the file; with `buffer_uri`, the buffer is named as a file of that URI.
    Json Document(const std::vector<int>& scene_nodes, const std::string& generator, const std::string* buffer_uri) const
    {
        Json doc = Json::object();
        Json accessors = Json::array();
        Json views = Json::array();
        for (const View& v : views_) {
            Json view = {{"buffer", 0}, {"byteLength", v.bytes}, {"target", v.target}};
            if (v.offset > 0) view["byteOffset"] = v.offset;
            views.push_back(std::move(view));
        }
        Json meshes = Json::array();
        for (const MeshRecord& m : meshes_) {
            Json primitives = Json::array();
            for (const Primitive& p : m.primitives) {
                Json attributes = Json::object();
                for (const Attribute& a : p.attributes) {
                    attributes[a.name] = accessors.size();
                    Json accessor = {{"bufferView", a.view}, {"componentType", kFloat}, {"count", p.vertex_count}, {"type", a.type}};
                    if (a.bounds) {
                        accessor["min"] = a.min;
                        accessor["max"] = a.max;
                    }
                    accessors.push_back(std::move(accessor));
                }
                const size_t index_count = p.short_indices.empty() ? p.indices.size() : p.short_indices.size();
                Json primitive = {{"attributes", std::move(attributes)},
                                  {"indices", accessors.size()},
                                  {"material", p.material},
                                  {"mode", kTriangles}};
                accessors.push_back({{"bufferView", p.index_view},
                                     {"componentType", p.short_indices.empty() ? kUnsignedInt : kUnsignedShort},
                                     {"count", index_count},
                                     {"type", "SCALAR"}});
                primitives.push_back(std::move(primitive));
            }
            Json mesh = {{"primitives", std::move(primitives)}};
            if (!m.name.empty()) mesh["name"] = m.name;
            meshes.push_back(std::move(mesh));
        }
        if (!accessors.empty()) doc["accessors"] = std::move(accessors);
        Json asset = {{"version", "2.0"}};
        if (!generator.empty()) asset["generator"] = generator;
        doc["asset"] = std::move(asset);
        if (!views.empty()) doc["bufferViews"] = std::move(views);
        if (buffer_bytes_ > 0) {
            Json buffer = {{"byteLength", buffer_bytes_}};
            if (buffer_uri != nullptr) buffer["uri"] = *buffer_uri;
            doc["buffers"] = Json::array({std::move(buffer)});
        }
        if (!materials_.empty()) doc["materials"] = materials_;
        if (!meshes.empty()) doc["meshes"] = std::move(meshes);
        if (!nodes_.empty()) doc["nodes"] = nodes_;
        if (!scene_nodes.empty()) {
            doc["scene"] = 0;
            doc["scenes"] = Json::array({{{"nodes", scene_nodes}}});
        }
        return doc;
    }

    // The length of the buffer, without padding after its last view.
    size_t buffer_bytes() const { return buffer_bytes_; }

    // Writes the buffer's bytes, view after view, each on a 4-byte boundary; then zeros up to
    // `padded_bytes`.
    bool WriteBuffer(std::ostream& out, size_t padded_bytes) const
    {
        static const char zeros[4] = {};
        size_t at = 0;
        for (const View& v : views_) {
            out.write(zeros, static_cast<std::streamsize>(v.offset - at));
            out.write(static_cast<const char*>(v.data), static_cast<std::streamsize>(v.bytes));
            at = v.offset + v.bytes;
        }
        out.write(zeros, static_cast<std::streamsize>(padded_bytes - at));
        return static_cast<bool>(out);
    }

private:
    struct MeshRecord {
        std::string name;
        std::vector<Primitive> primitives;
    };

    int AddView(const void* data, size_t bytes, int target)
    {
        const size_t offset = (buffer_bytes_ + 3) / 4 * 4;
        views_.push_back({data, bytes, offset, target});
        buffer_bytes_ = offset + bytes;
        return static_cast<int>(views_.size() - 1);
    }

    int Material(const std::string& selection)
    {
        const auto found = material_index_.find(selection);
        if (found != material_index_.end()) return found->second;
        const MaterialLook look = MaterialFor(selection);
        // What glTF takes as the default is left out, as readers expect.
        Json pbr = Json::object();
        const std::array<double, 4> colour{look.base_colour[0], look.base_colour[1], look.base_colour[2], 1.0};
        if (colour != std::array<double, 4>{1, 1, 1, 1}) pbr["baseColorFactor"] = colour;
        pbr["metallicFactor"] = 0.0;
        if (look.roughness != 1.0) pbr["roughnessFactor"] = look.roughness;
        Json m = Json::object();
        if (!look.name.empty()) m["name"] = look.name;
        if (look.double_sided) m["doubleSided"] = true;
        m["pbrMetallicRoughness"] = std::move(pbr);
        materials_.push_back(std::move(m));
        const int index = static_cast<int>(materials_.size() - 1);
        material_index_.emplace(selection, index);
        return index;
    }

    int AddMesh(const PolygonObject& object, std::string* error)
    {
        auto prepared = PrepareMesh(object, error);
        if (!prepared) return -1;
        prepared->scale = scale_;
        const ExportMesh& mesh = *prepared;
        for (const TvVector& p : mesh.host_points)
            for (double c : {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)})
                if (std::fabs(c * scale_) > FLT_MAX) {
                    *error = "a point of \"" + object.name() + "\" lies beyond the single-precision numbers of glTF";
                    return -1;
                }

        MeshRecord record;
        record.name = object.name();
        // Every primitive is made before any view is laid out: the views point into them.
        record.primitives.resize(mesh.groups.size());
        for (size_t g = 0; g < mesh.groups.size(); ++g) MakePrimitive(mesh, mesh.groups[g], record.primitives[g]);
        meshes_.push_back(std::move(record));
        for (Primitive& p : meshes_.back().primitives) LayOut(p);
        return static_cast<int>(meshes_.size() - 1);
    }

    void MakePrimitive(const ExportMesh& mesh, const PolygonGroup& group, Primitive& out)
    {
        size_t corners = 0, triangles = 0;
        for (int32_t polygon : group.polygons) {
            const bool triangle = IsTriangle(mesh.polygons[static_cast<size_t>(polygon)]);
            corners += triangle ? 3 : 4;
            triangles += triangle ? 1 : 2;
        }
        out.has_uv = mesh.has_uv;
        VertexSplit split(mesh, out, corners);
        out.indices.reserve(triangles * 3);
        for (int32_t polygon : group.polygons) {
            Advance(progress_);
            const auto i = static_cast<size_t>(polygon);
            const uint32_t a = split.Vertex(i, 0), b = split.Vertex(i, 1), c = split.Vertex(i, 2);
            out.indices.insert(out.indices.end(), {a, b, c});
            if (!IsTriangle(mesh.polygons[i])) {
                const uint32_t d = split.Vertex(i, 3);
                out.indices.insert(out.indices.end(), {a, c, d});
            }
        }
        out.vertex_count = out.positions.size() / 3;
        out.material = Material(group.selection);
        // 16-bit indices while every index fits below 65535, which glTF reserves.
        if (out.vertex_count < 65535) {
            out.short_indices.assign(out.indices.begin(), out.indices.end());
            LargeVector<uint32_t>().swap(out.indices);
        }
    }

    void LayOut(Primitive& p)
    {
        Attribute position{"POSITION", "VEC3", AddView(p.positions.data(), p.positions.size() * sizeof(float), kArrayBuffer)};
        position.bounds = true;
        position.min.fill(std::numeric_limits<double>::infinity());
        position.max.fill(-std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < p.vertex_count; ++i)
            for (size_t k = 0; k < 3; ++k) {
                position.min[k] = std::min(position.min[k], static_cast<double>(p.positions[i * 3 + k]));
                position.max[k] = std::max(position.max[k], static_cast<double>(p.positions[i * 3 + k]));
            }
        p.attributes.push_back(position);
        p.attributes.push_back({"NORMAL", "VEC3", AddView(p.normals.data(), p.normals.size() * sizeof(float), kArrayBuffer)});
        if (p.has_uv)
            p.attributes.push_back({"TEXCOORD_0", "VEC2", AddView(p.uvs.data(), p.uvs.size() * sizeof(float), kArrayBuffer)});
        if (p.short_indices.empty())
            p.index_view = AddView(p.indices.data(), p.indices.size() * sizeof(uint32_t), kElementArrayBuffer);
        else
            p.index_view = AddView(p.short_indices.data(), p.short_indices.size() * sizeof(uint16_t), kElementArrayBuffer);
    }

    std::vector<View> views_;
    size_t buffer_bytes_ = 0;
    std::vector<MeshRecord> meshes_;
    Json materials_ = Json::array();
    std::map<std::string, int> material_index_;
    Progress* progress_;
    double scale_;
    Json nodes_ = Json::array();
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

void PutU32(std::string& out, uint32_t v)
{
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(bytes, 4);
}

} // namespace

std::string GltfBufferPath(const std::string& gltf_path)
{
    return Utf8FromPath(PathFromUtf8(gltf_path).replace_extension(".bin"));
}

WriteResult WriteGltf(const Object& root, const GltfOptions& options, OutputFiles& files)
{
    GltfScene scene(options.progress, options.scale);
    std::string error;
    // A build's result is a nameless null object: its children are the scene's top nodes,
    // rather than children of a node with nothing to show and no name to find it by.
    std::vector<const Object*> top;
    if (root.name().empty() && dynamic_cast<const PolygonObject*>(&root) == nullptr) {
        for (const auto& child : root.children()) top.push_back(child.get());
    } else {
        top.push_back(&root);
    }
    std::vector<int> scene_nodes;
    try {
        for (const Object* object : top) {
            const int node = scene.AddNode(*object, &error);
            if (node < 0) return WriteResult::Failure(error);
            scene_nodes.push_back(node);
        }

        const size_t bytes = scene.buffer_bytes();
        if (options.binary) {
            if (bytes > UINT32_MAX - 64)
                return WriteResult::Failure("the tree is too large for one .glb file (at most 4 GiB); write a .gltf instead");
            std::string json = scene.Document(scene_nodes, options.generator, nullptr).dump();
            json.append((4 - json.size() % 4) % 4, ' ');
            const size_t padded = (bytes + 3) / 4 * 4;
            const size_t total = 12 + 8 + json.size() + (bytes > 0 ? 8 + padded : 0);
            if (total > UINT32_MAX)
                return WriteResult::Failure("the tree is too large for one .glb file (at most 4 GiB); write a .gltf instead");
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
            if (out == nullptr) return WriteResult::Failure(error);
            out->write(head.data(), static_cast<std::streamsize>(head.size()));
            if (bytes > 0) scene.WriteBuffer(*out, padded);
            return WriteResult::Success();
        }

        const std::string bin_path = GltfBufferPath(options.path);
        const std::string uri = UriOfFileName(Utf8FromPath(PathFromUtf8(bin_path).filename()));
        const std::string text = scene.Document(scene_nodes, options.generator, &uri).dump(2) + "\n";
        std::ostream* out = files.Add(options.path, &error);
        if (out == nullptr) return WriteResult::Failure(error);
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (bytes > 0) {
            std::ostream* bin = files.Add(bin_path, &error);
            if (bin == nullptr) return WriteResult::Failure(error);
            scene.WriteBuffer(*bin, bytes);
        }
        return WriteResult::Success();
    } catch (const std::bad_alloc&) {
        return WriteResult::Failure("the glTF file could not be made: out of memory");
    } catch (const std::exception& e) {
        return WriteResult::Failure(std::string("the glTF file could not be made: ") + e.what());
    }
}

} // namespace host::io
