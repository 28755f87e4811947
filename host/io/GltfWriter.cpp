#include "host/io/GltfWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "host/io/ExportMesh.h"
#include "host/io/Materials.h"
#include "host/parallel/Parallel.h"
#include "host/io/VertexSplit.h"
#include "host/platform/Paths.h"
#include "host/model/TreeNames.h"
#include "host/engine/Tangents.h"
#include "host/engine/WindTag.h"
#include "host/engine/ZeroArea.h"

namespace host::io {

namespace {

using Json = nlohmann::json; // keys in sorted order, as the files have always had them

constexpr int kUnsignedByte = 5121;
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;
constexpr int kLinear = 9729;
constexpr int kLinearMipmapLinear = 9987;

// A run of bytes of the one buffer: the bytes are written from `data` when the file is.
struct View {
    const void* data;
    size_t bytes;
    size_t offset;                // in the buffer, on a 4-byte boundary
    int target;                   // 0 for none (an image's bytes)
    std::function<void()> let_go; // frees the array the bytes are in, where the scene owns it
    bool made_later = false;      // its bytes are made while the file is written (Primitive::tangents_later)
};

// Frees `array` when called. A primitive's arrays stay where they are while the scene grows:
// the primitives of a mesh are made at once, and moving their mesh's record does not move them.
template <class Array>
std::function<void()> LetGo(Array& array)
{
    return [&array] { Array().swap(array); };
}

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

// The vertices and triangles of one polygon group, in the arrays that go into the file as
// they are. A vertex is made for each distinct (point, texture coordinate, normal) in the
// order the corners first name it.
struct Primitive {
    size_t vertex_count = 0;
    bool has_uv = false;
    bool bark = false; // the group of the wood's selection, which a bark normal map covers
    LargeBuffer<float> positions, normals, uvs;
    LargeBuffer<uint32_t> indices;
    LargeBuffer<uint16_t> short_indices; // instead of indices while every index fits below 65535
    LargeBuffer<float> tangents;         // 4 per vertex, where a normal map needs them
    // A large primitive's tangents are made while the file is written, in memory taken before.
    bool tangents_later = false;
    LargeBuffer<float> tangent_scratch; // 3 per vertex, which the tangents are made with
    std::array<double, 3> min{}, max{}; // of the positions
    // Wind data per vertex, where the object carries it (WindTag.h): the three attributes,
    // and the same packed into a colour of 4 bytes.
    LargeVector<float> wind_level, wind_position, wind_phase;
    LargeVector<uint8_t> wind_colour;
    std::string selection; // of the polygon group, whose material the primitive takes
    int material = 0;
    std::vector<Attribute> attributes;
    int index_view = -1;
    size_t triangles = 0, left_out = 0; // written, and left out for want of area
};

// Everything of the file but the bytes of its buffer, gathered before a byte is written:
// the JSON chunk names the length of every view.
class GltfScene {
public:
    // With `texture_uris`, images are referred to by those URIs (a .gltf); without, their bytes
    // go into the buffer (a .glb). `textures` (or null) must outlive the writing of the file.
    GltfScene(Progress* progress, double scale, const MaterialTextures* textures,
              const std::map<const TextureFile*, std::string>* texture_uris)
        : progress_(progress), scale_(scale), textures_(textures), texture_uris_(texture_uris)
    {}

    // Adds up what the meshes write, and leave out, in `counted` (or nowhere).
    void CountInto(TrianglesWritten* counted) { counted_ = counted; }

    // A node holding the given ones as children; its index.
    int AddGroupNode(const std::string& name, const std::vector<int>& children)
    {
        Json node = Json::object();
        if (!name.empty()) node["name"] = name;
        if (!children.empty()) node["children"] = children;
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size() - 1);
    }

    // The node of `object` and, below it, of its children; its index. Their meshes are made
    // by Finish. `own` is the object itself where its arrays are let go of once written (or null).
    int AddNode(const Object& object, Object* own)
    {
        Json node = Json::object();
        if (const auto* polygon_object = dynamic_cast<const PolygonObject*>(&object)) {
            if (polygon_object->polygons().size() != 0) {
                node["mesh"] = meshes_.size();
                meshes_.emplace_back();
                sources_.push_back({polygon_object, static_cast<PolygonObject*>(own)});
            }
        }
        if (!object.name().empty()) node["name"] = object.name();
        Json children = Json::array();
        for (const auto& child : object.children()) children.push_back(AddNode(*child, own != nullptr ? child.get() : nullptr));
        if (!children.empty()) node["children"] = std::move(children);
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size() - 1);
    }

    // Makes the meshes of the nodes added and lays them out, in order: after the last AddNode,
    // before the views are read. False, with `error` set, where a mesh cannot be made: the
    // first in order that cannot.
    //
    // Large meshes are made two at a time (a tree's wood and its leaves): the second once the
    // first is prepared, beside the first's vertices. Neither keeps every core busy alone,
    // and by then the first has given the memory of its texture coordinates on (PrepareMesh)
    // and let go of what its preparing took, which the second's arrays take.
    bool Finish(std::string* error)
    {
        for (size_t k = 0; k < meshes_.size(); k += 2) {
            const size_t pair = std::min<size_t>(2, meshes_.size() - k);
            std::array<std::string, 2> errors;
            std::array<bool, 2> made{};
            auto make = [&](size_t j, uint64_t* done, const std::function<void()>& on_prepared) {
                MeshRecord& record = meshes_[k + j];
                made[j] = MakeMesh(*sources_[k + j].object, sources_[k + j].own, record, &errors[j], done, on_prepared);
                if (made[j])
                    for (Primitive& p : record.primitives) FinishPrimitive(p);
            };
            size_t polygons = 0;
            for (size_t j = 0; j < pair; ++j) polygons += sources_[k + j].object->polygons().size();
            if (pair == 2 && polygons >= kMeshesBeside) {
                uint64_t done_beside = 0; // told to the progress here, after: it shows on this thread
                Signal first_prepared;
                RunBeside(
                    [&] {
                        // Set also where the first fails before it is prepared, or throws.
                        const struct SetAtEnd {
                            Signal& signal;
                            ~SetAtEnd() { signal.Set(); }
                        } at_end{first_prepared};
                        make(0, nullptr, [&] { first_prepared.Set(); });
                    },
                    [&] {
                        first_prepared.Wait();
                        make(1, &done_beside, {});
                    });
                Advance(progress_, done_beside);
            } else {
                for (size_t j = 0; j < pair && (j == 0 || made[0]); ++j) make(j, nullptr, {});
            }
            for (size_t j = 0; j < pair; ++j)
                if (!made[j]) {
                    *error = errors[j];
                    return false;
                }
            for (size_t j = 0; j < pair; ++j) {
                MeshRecord& record = meshes_[k + j];
                if (counted_ != nullptr)
                    for (const Primitive& p : record.primitives) {
                        (record.leaves ? counted_->leaves : counted_->wood) += p.triangles;
                        counted_->left_out += p.left_out;
                    }
                LayOutMesh(record);
            }
        }
        MakeTangentsLater();
        return true;
    }

    // The JSON of the file; with `buffer_uri`, the buffer is named as a file of that URI.
    Json Document(const std::vector<int>& scene_nodes, const std::string& generator, const std::string* buffer_uri) const
    {
        Json doc = Json::object();
        Json accessors = Json::array();
        Json views = Json::array();
        for (const View& v : views_) {
            Json view = {{"buffer", 0}, {"byteLength", v.bytes}};
            if (v.target != 0) view["target"] = v.target;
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
                    Json accessor = {
                        {"bufferView", a.view}, {"componentType", a.component}, {"count", p.vertex_count}, {"type", a.type}};
                    if (a.normalized) accessor["normalized"] = true;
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
        if (!images_.empty()) doc["images"] = images_;
        if (!materials_.empty()) doc["materials"] = materials_;
        if (!meshes.empty()) doc["meshes"] = std::move(meshes);
        if (!nodes_.empty()) doc["nodes"] = nodes_;
        if (!samplers_.empty()) doc["samplers"] = samplers_;
        if (!scene_nodes.empty()) {
            doc["scene"] = 0;
            doc["scenes"] = Json::array({{{"nodes", scene_nodes}}});
        }
        if (!textures_json_.empty()) doc["textures"] = textures_json_;
        return doc;
    }

    // The length of the buffer, without padding after its last view.
    size_t buffer_bytes() const { return buffer_bytes_; }

    // Writes the buffer's bytes, view after view, each on a 4-byte boundary; then zeros up to
    // `padded_bytes`. Each is written once: an array whose bytes are in the file is let go while
    // the rest is written, its pages given back by a thread of their own (GiveBackBeside) rather
    // than at the process's exit. Not the last ones: giving pages back is only some times faster
    // than writing them, and the end of the writing would wait for it.
    // The tangents made while the file is written are waited for at their first view; until
    // they are done no array is let go, as they are made from the arrays before them.
    bool WriteBuffer(std::ostream& out, size_t padded_bytes)
    {
        static const char zeros[4] = {};
        const GiveBackBeside give_back;
        size_t at = 0;
        std::vector<View*> held; // written while the tangents are made
        auto let_go = [this](View& v) {
            if (v.let_go && buffer_bytes_ - (v.offset + v.bytes) >= v.bytes / 2) {
                v.let_go();
                v.data = nullptr;
            }
        };
        for (View& v : views_) {
            if (tangents_.valid() && (v.made_later || tangents_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
                tangents_.get();
                for (View* h : held) let_go(*h);
                held.clear();
            }
            out.write(zeros, static_cast<std::streamsize>(v.offset - at));
            out.write(static_cast<const char*>(v.data), static_cast<std::streamsize>(v.bytes));
            at = v.offset + v.bytes;
            if (tangents_.valid()) held.push_back(&v);
            else let_go(v);
        }
        out.write(zeros, static_cast<std::streamsize>(padded_bytes - at));
        return static_cast<bool>(out);
    }

private:
    struct MeshRecord {
        std::string name;
        bool leaves = false; // counted as the leaves' triangles, else the wood's
        std::vector<Primitive> primitives;
    };

    // From this many polygons in two meshes on, they are made side by side.
    static constexpr size_t kMeshesBeside = size_t{1} << 16;

    // Set once, by one thread, and waited for by another.
    class Signal {
    public:
        void Set()
        {
            {
                std::lock_guard hold(lock_);
                set_ = true;
            }
            wake_.notify_all();
        }
        void Wait()
        {
            std::unique_lock hold(lock_);
            wake_.wait(hold, [this] { return set_; });
        }

    private:
        std::mutex lock_;
        std::condition_variable wake_;
        bool set_ = false;
    };

    // The object a mesh is made of, and the same where its arrays may be let go of (or null).
    struct Source {
        const PolygonObject* object;
        PolygonObject* own;
    };

    int AddView(const void* data, size_t bytes, int target, std::function<void()> let_go = {})
    {
        const size_t offset = (buffer_bytes_ + 3) / 4 * 4;
        views_.push_back({data, bytes, offset, target, std::move(let_go)});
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
        const std::array<double, 4> factor{look.base_colour[0], look.base_colour[1], look.base_colour[2], 1.0};
        if (factor != std::array<double, 4>{1, 1, 1, 1}) pbr["baseColorFactor"] = factor;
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
        material_index_.emplace(selection, index);
        return index;
    }

    // The texture of an image file, made once: its image (embedded or referred to), and a
    // sampler that repeats it, filtered, in both directions.
    int Texture(const TextureFile& file)
    {
        if (const auto found = texture_index_.find(&file); found != texture_index_.end()) return found->second;
        if (samplers_.empty()) samplers_.push_back({{"magFilter", kLinear}, {"minFilter", kLinearMipmapLinear}});
        Json image = Json::object();
        if (texture_uris_ != nullptr) {
            image["uri"] = texture_uris_->at(&file); // a URI's file tells its own kind
        } else {
            image["bufferView"] = AddView(file.bytes.data(), file.bytes.size(), 0);
            image["mimeType"] = file.mime_type;
        }
        images_.push_back(std::move(image));
        textures_json_.push_back({{"sampler", 0}, {"source", images_.size() - 1}});
        const int index = static_cast<int>(textures_json_.size() - 1);
        texture_index_.emplace(&file, index);
        return index;
    }

    void LayOutMesh(MeshRecord& record)
    {
        for (Primitive& p : record.primitives) {
            p.material = Material(p.selection);
            LayOut(p);
        }
    }

    // The vertices of the object's mesh, in `record`; false with `error` set on failure. The
    // polygons done are told to the progress, or added to `done` where it is given;
    // `on_prepared` (if any) is called once the mesh is prepared, or cannot be.
    bool MakeMesh(const PolygonObject& object, PolygonObject* own, MeshRecord& record, std::string* error, uint64_t* done,
                  const std::function<void()>& on_prepared)
    {
        // Where the object's arrays may be let go of, the mesh takes its texture coordinates over,
        // as floats, in part of their memory; the rest goes to the arrays still to come.
        UVWTag* uvs = own != nullptr ? dynamic_cast<UVWTag*>(own->FindTag(TV_TYPE_UVW_TAG)) : nullptr;
        auto prepared = PrepareMesh(object, error, uvs);
        if (on_prepared) on_prepared();
        if (!prepared) return false;
        prepared->scale = scale_;
        ExportMesh& mesh = *prepared;
        const auto beyond = [&](size_t i) {
            const TvVector& p = mesh.host_points[i];
            for (double c : {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)})
                if (std::fabs(c * scale_) > FLT_MAX) return true;
            return false;
        };
        if (FirstWhere(mesh.point_count(), kWorkPerThread, kMaxThreads, beyond) < mesh.point_count()) {
            *error = "a point of \"" + object.name() + "\" lies beyond the single-precision numbers of glTF";
            return false;
        }

        const engine::WindTag* wind = engine::WindOf(object);
        if (wind != nullptr && wind->points.size() != mesh.point_count()) wind = nullptr;

        record.name = object.name();
        record.leaves = IsLeaves(object);
        // Every primitive is made before any view is laid out: the views point into them.
        record.primitives.resize(mesh.groups.size());
        for (size_t g = 0; g < mesh.groups.size(); ++g)
            MakePrimitive(mesh, mesh.groups[g], wind, g + 1 == mesh.groups.size(), record.primitives[g], done);
        // The corners' normals and the converted polygons are in the vertices now: their memory
        // goes before the tangents take theirs, and so does the object's where it is let go of.
        prepared.reset();
        if (own != nullptr) LetGoOfArrays(*own);
        return true;
    }

    // The last group of a mesh frees the mesh's normals and polygons as the vertices take them.
    void MakePrimitive(ExportMesh& mesh, const PolygonGroup& group, const engine::WindTag* wind, bool last, Primitive& out,
                       uint64_t* done)
    {
        // Triangles without area (a branch's collapsed tip) are left out, judged as the file
        // holds them (ZeroArea.h).
        const size_t n = group.polygons.size();
        LargeBuffer<uint8_t> area(n);
        // Each share counts the triangles of its polygons, for what the file leaves out.
        const size_t shares = ThreadsFor(n, kWorkPerThread, kMaxThreads);
        std::vector<size_t> triangles(shares);
        ForEachShare(shares, [&](size_t share) {
            size_t count = 0;
            for (auto [i, end] = ShareOf(n, shares, share); i < end; ++i) {
                const TvPolygon& polygon = mesh.polygons[static_cast<size_t>(group.polygons[i])];
                area[i] = engine::TrianglesWithArea(mesh.host_points, polygon, mesh.scale);
                count += engine::TrianglesOf(polygon);
            }
            triangles[share] = count;
        });
        const std::span<const int32_t> polygons(group.polygons.data(), n);
        const std::span<const uint8_t> masks(area.data(), n);
        SplitVertices split = last ? SplitLastIntoVertices(mesh, polygons, masks, wind != nullptr)
                                   : SplitIntoVertices(mesh, polygons, masks, wind != nullptr);
        if (done != nullptr) *done += n;
        else Advance(progress_, n);
        LargeBuffer<uint8_t>().swap(area);
        out.has_uv = mesh.has_uv;
        out.vertex_count = split.vertex_count;
        out.positions = std::move(split.positions);
        out.normals = std::move(split.normals);
        out.uvs = std::move(split.uvs);
        out.indices = std::move(split.indices);
        out.triangles = out.indices.size() / 3;
        for (const size_t count : triangles) out.left_out += count;
        out.left_out -= out.triangles;
        out.min = split.min;
        out.max = split.max;
        out.selection = group.selection;
        out.bark = group.selection == kWoodSelection;
        if (wind != nullptr) AddWind(split.point_of, *wind, out);
    }

    // The tangents a normal map needs, and the indices in 16 bits where they fit. The tangents'
    // memory is taken here, from the blocks the mesh let go of; a primitive too large for 16-bit
    // indices has its tangents made while the file is written (MakeTangentsLater).
    void FinishPrimitive(Primitive& out) const
    {
        // A normal map needs the texture's frame at every vertex.
        if (out.has_uv && out.bark && textures_ != nullptr && textures_->bark_normal) {
            out.tangents.resize(out.vertex_count * 4);
            out.tangent_scratch.resize(out.vertex_count * 3);
            out.tangents_later = out.vertex_count >= 65535;
            if (!out.tangents_later) MakeTangents(out);
        }
        // 16-bit indices while every index fits below 65535, which glTF reserves.
        if (out.vertex_count < 65535) {
            out.short_indices.assign(out.indices.begin(), out.indices.end());
            LargeBuffer<uint32_t>().swap(out.indices);
        }
    }

    static void MakeTangents(Primitive& p)
    {
        const std::span<const float> positions(p.positions.data(), p.positions.size());
        const std::span<const float> normals(p.normals.data(), p.normals.size());
        const std::span<const float> uvs(p.uvs.data(), p.uvs.size());
        const std::span<const uint32_t> indices(p.indices.data(), p.indices.size());
        engine::VertexTangents(positions, normals, uvs, indices, std::span<float>(p.tangents.data(), p.tangents.size()),
                               std::span<float>(p.tangent_scratch.data(), p.tangent_scratch.size()));
        LargeBuffer<float>().swap(p.tangent_scratch);
    }

    // The tangents left for later are made on a thread of their own while the file's first
    // bytes are written; WriteBuffer waits for them where they go.
    void MakeTangentsLater()
    {
        std::vector<Primitive*> later;
        for (MeshRecord& m : meshes_)
            for (Primitive& p : m.primitives)
                if (p.tangents_later) later.push_back(&p);
        if (later.empty()) return;
        auto make = [later] {
            for (Primitive* p : later) MakeTangents(*p);
        };
        try {
            tangents_ = std::async(std::launch::async, make);
        } catch (const std::system_error&) {
            make(); // no thread to be had
        }
    }

    // Per vertex, the wind data of its point: three scalar attributes, and the same packed
    // into a colour for engines that read colours only (level, position × 255, phase × 255,
    // 255, as unsigned bytes).
    static void AddWind(const LargeBuffer<uint32_t>& point_of, const engine::WindTag& wind, Primitive& out)
    {
        const size_t n = point_of.size();
        out.wind_level.resize(n);
        out.wind_position.resize(n);
        out.wind_phase.resize(n);
        out.wind_colour.resize(n * 4);
        auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
        for (size_t v = 0; v < n; ++v) {
            const engine::WindPoint& w = wind.points[point_of[v]];
            out.wind_level[v] = static_cast<float>(w.level);
            out.wind_position[v] = static_cast<float>(w.position);
            out.wind_phase[v] = static_cast<float>(w.phase);
            uint8_t* c = out.wind_colour.data() + v * 4;
            c[0] = byte(w.level);
            c[1] = byte(w.position * 255.0);
            c[2] = byte(w.phase * 255.0);
            c[3] = 255;
        }
    }

    // What the file's vertices were made from, which the writer does not read again. Its
    // large blocks serve the arrays still to come.
    static void LetGoOfArrays(PolygonObject& object)
    {
        object.points().LetGoForArrays();
        object.polygons().LetGoForArrays();
        for (const auto& tag : object.tags()) {
            if (auto* uvw = dynamic_cast<UVWTag*>(tag.get())) uvw->quads().LetGoForArrays();
            if (auto* wind = dynamic_cast<engine::WindTag*>(tag.get())) std::vector<engine::WindPoint>().swap(wind->points);
        }
    }

    void LayOut(Primitive& p)
    {
        Attribute position{"POSITION", "VEC3",
                           AddView(p.positions.data(), p.positions.size() * sizeof(float), kArrayBuffer, LetGo(p.positions))};
        position.bounds = true;
        position.min = p.min;
        position.max = p.max;
        p.attributes.push_back(position);
        p.attributes.push_back(
            {"NORMAL", "VEC3", AddView(p.normals.data(), p.normals.size() * sizeof(float), kArrayBuffer, LetGo(p.normals))});
        if (p.has_uv)
            p.attributes.push_back(
                {"TEXCOORD_0", "VEC2", AddView(p.uvs.data(), p.uvs.size() * sizeof(float), kArrayBuffer, LetGo(p.uvs))});
        if (!p.tangents.empty()) {
            p.attributes.push_back(
                {"TANGENT", "VEC4",
                 AddView(p.tangents.data(), p.tangents.size() * sizeof(float), kArrayBuffer, LetGo(p.tangents))});
            views_.back().made_later = p.tangents_later;
        }
        if (p.wind_colour.size() == p.vertex_count * 4 && p.vertex_count > 0) {
            auto scalar = [&](const char* name, const LargeVector<float>& values) {
                p.attributes.push_back({name, "SCALAR", AddView(values.data(), values.size() * sizeof(float), kArrayBuffer)});
            };
            scalar("_BRANCH_LEVEL", p.wind_level);
            scalar("_BRANCH_POSITION", p.wind_position);
            scalar("_BRANCH_PHASE", p.wind_phase);
            Attribute colour{"COLOR_0", "VEC4", AddView(p.wind_colour.data(), p.wind_colour.size(), kArrayBuffer)};
            colour.component = kUnsignedByte;
            colour.normalized = true;
            p.attributes.push_back(colour);
        }
        if (p.short_indices.empty())
            p.index_view = AddView(p.indices.data(), p.indices.size() * sizeof(uint32_t), kElementArrayBuffer, LetGo(p.indices));
        else
            p.index_view = AddView(p.short_indices.data(), p.short_indices.size() * sizeof(uint16_t), kElementArrayBuffer,
                                   LetGo(p.short_indices));
    }

    std::vector<View> views_;
    size_t buffer_bytes_ = 0;
    std::vector<MeshRecord> meshes_;
    std::vector<Source> sources_; // per mesh
    Json materials_ = Json::array();
    std::map<std::string, int> material_index_;
    Progress* progress_;
    TrianglesWritten* counted_ = nullptr;
    double scale_;
    const MaterialTextures* textures_;
    const std::map<const TextureFile*, std::string>* texture_uris_;
    static inline const std::optional<TextureFile> kNoTexture{};
    std::map<const TextureFile*, int> texture_index_;
    Json images_ = Json::array(), samplers_ = Json::array(), textures_json_ = Json::array();
    Json nodes_ = Json::array();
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
        GltfScene scene(options.progress, options.scale, textures,
                        textures != nullptr && !options.binary ? &texture_uris : nullptr);
        if (options.counted != nullptr) *options.counted = {};
        scene.CountInto(options.counted);
        // A build's result is a nameless null object: its children are the scene's top nodes,
        // rather than children of a node with nothing to show and no name to find it by; or,
        // given a root name, the children of one node of that name, so that the tree moves as one.
        // With the tree to let go of, each object goes along as itself, whose arrays may be freed.
        const bool let_go = consumed != nullptr;
        std::vector<std::pair<const Object*, Object*>> top;
        const bool scene_root = root.name().empty() && dynamic_cast<const PolygonObject*>(&root) == nullptr;
        if (scene_root) {
            for (const auto& child : root.children()) top.emplace_back(child.get(), let_go ? child.get() : nullptr);
        } else {
            top.emplace_back(&root, consumed);
        }
        std::vector<int> scene_nodes;
        for (const auto& [object, own] : top) scene_nodes.push_back(scene.AddNode(*object, own));
        if (!scene.Finish(&error)) return Result<void>::Failure(error);
        if (scene_root && !options.root_name.empty() && !scene_nodes.empty())
            scene_nodes.assign(1, scene.AddGroupNode(options.root_name, scene_nodes));

        const size_t bytes = scene.buffer_bytes();
        if (options.binary) {
            if (bytes > UINT32_MAX - 64)
                return Result<void>::Failure("the tree is too large for one .glb file (at most 4 GiB); write a .gltf instead");
            std::string json = scene.Document(scene_nodes, options.generator, nullptr).dump();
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
            if (bytes > 0) scene.WriteBuffer(*out, padded);
            return Result<void>::Success();
        }

        const std::string bin_path = GltfBufferPath(options.path);
        const std::string uri = UriOfFileName(Utf8FromPath(PathFromUtf8(bin_path).filename()));
        const std::string text = scene.Document(scene_nodes, options.generator, &uri).dump(2) + "\n";
        std::ostream* out = files.Add(options.path, &error);
        if (out == nullptr) return Result<void>::Failure(error);
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (bytes > 0) {
            std::ostream* bin = files.Add(bin_path, &error);
            if (bin == nullptr) return Result<void>::Failure(error);
            scene.WriteBuffer(*bin, bytes);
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
