#include "host/io/ObjWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "host/io/ExportMesh.h"
#include "host/io/Materials.h"
#include "host/io/NumberText.h"
#include "host/platform/Paths.h"
#include "host/engine/ZeroArea.h"

namespace host::io {

namespace {

// Text is gathered in pieces of this size before it goes to the file.
constexpr size_t kChunk = 1 << 20;

// OBJ statements end at the line's end: a name keeps to one line.
std::string OneLine(const std::string& name, const char* fallback)
{
    if (name.empty()) return fallback;
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

template <size_t N>
struct BitsKey {
    std::array<uint64_t, N> bits{};
    bool operator==(const BitsKey& o) const { return bits == o.bits; }
};

template <size_t N>
BitsKey<N> KeyOf(const std::array<double, N>& values)
{
    BitsKey<N> key;
    for (size_t i = 0; i < N; ++i) std::memcpy(&key.bits[i], &values[i], sizeof(double));
    return key;
}

// The distinct keys in the order they first came, each with its number from 0: open
// addressing, at most half full, so that a file of millions of corners numbers them in one pass.
template <size_t N>
class Numbering {
public:
    // The key's number, and whether it is new.
    std::pair<uint32_t, bool> Insert(const BitsKey<N>& key)
    {
        if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
            const uint32_t slot = slots_[at];
            if (slot == kFree) {
                slots_[at] = static_cast<uint32_t>(keys_.size());
                keys_.push_back(key);
                return {slots_[at], true};
            }
            if (keys_[slot] == key) return {slot, false};
        }
    }
    size_t size() const { return keys_.size(); }

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    static size_t Hash(const BitsKey<N>& key)
    {
        uint64_t h = 0;
        for (uint64_t b : key.bits) {
            h ^= b;
            h ^= h >> 30;
            h *= 0xbf58476d1ce4e5b9ull;
            h ^= h >> 27;
            h *= 0x94d049bb133111ebull;
            h ^= h >> 31;
        }
        return static_cast<size_t>(h);
    }

    void Grow()
    {
        slots_.assign(std::max<size_t>(64, slots_.size() * 2), kFree);
        const size_t mask = slots_.size() - 1;
        for (size_t i = 0; i < keys_.size(); ++i) {
            size_t at = Hash(keys_[i]) & mask;
            while (slots_[at] != kFree) at = (at + 1) & mask;
            slots_[at] = static_cast<uint32_t>(i);
        }
    }

    LargeVector<BitsKey<N>> keys_;
    LargeVector<uint32_t> slots_;
};

class ObjText {
public:
    explicit ObjText(std::ostream& out) : out_(out) { text_.reserve(kChunk + 4096); }
    std::string& text() { return text_; }
    void MaybeFlush()
    {
        if (text_.size() >= kChunk) Flush();
    }
    void Flush()
    {
        out_ << text_;
        text_.clear();
    }

private:
    std::ostream& out_;
    std::string text_;
};

} // namespace

std::string ObjMaterialPath(const std::string& obj_path)
{
    return Utf8FromPath(PathFromUtf8(obj_path).replace_extension(".mtl"));
}

WriteResult WriteObj(const Object& root, const ObjOptions& options, OutputFiles& files)
{
    std::string error;
    std::vector<const PolygonObject*> objects;
    std::vector<const Object*> pending{&root};
    while (!pending.empty()) {
        const Object* o = pending.back();
        pending.pop_back();
        if (const auto* p = dynamic_cast<const PolygonObject*>(o); p != nullptr && (p->points().size() != 0 || p->polygons().size() != 0))
            objects.push_back(p);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) pending.push_back(it->get());
    }

    const std::string mtl_path = ObjMaterialPath(options.path);
    std::ostream* obj_stream = files.Add(options.path, &error);
    if (obj_stream == nullptr) return WriteResult::Failure(error);
    std::ostream* mtl_stream = files.Add(mtl_path, &error);
    if (mtl_stream == nullptr) return WriteResult::Failure(error);

    ObjText obj(*obj_stream);
    std::string& t = obj.text();
    t += "# " + options.generator + "\n";
    t += "mtllib " + Utf8FromPath(PathFromUtf8(mtl_path).filename()) + "\n";
    if (dynamic_cast<const PolygonObject*>(&root) == nullptr) {
        const std::string& group = root.name().empty() ? options.root_name : root.name();
        if (!group.empty()) t += "g " + OneLine(group, "tree") + "\n";
    }

    std::vector<std::string> materials; // in the order of first use
    // OBJ numbers its v, vt and vn lines from 1 across the whole file.
    size_t v_base = 1, vt_base = 1, vn_base = 1;
    for (const PolygonObject* object : objects) {
        auto prepared = PrepareMesh(*object, &error);
        if (!prepared) return WriteResult::Failure(error);
        prepared->scale = options.scale;
        const ExportMesh& mesh = *prepared;
        const bool has_uv = mesh.has_uv;

        t += "o " + OneLine(object->name(), "object") + "\n";
        // Each number in the precision the host holds it, in the fewest digits that read back
        // to it.
        for (size_t i = 0; i < mesh.point_count(); ++i) {
            const Vec3 p = mesh.Point(i);
            t += "v ";
            AppendCoordinate(t, static_cast<TvReal>(p[0]));
            t += ' ';
            AppendCoordinate(t, static_cast<TvReal>(p[1]));
            t += ' ';
            AppendCoordinate(t, static_cast<TvReal>(p[2]));
            t += '\n';
            obj.MaybeFlush();
        }

        // Per polygon corner, the index (from 0 within the object) of its vt and vn.
        LargeVector<std::array<uint32_t, 4>> vt_of(has_uv ? mesh.polygons.size() : 0);
        LargeVector<std::array<uint32_t, 4>> vn_of(mesh.polygons.size());
        Numbering<2> vts;
        Numbering<3> vns;
        if (has_uv) {
            for (size_t i = 0; i < mesh.polygons.size(); ++i)
                for (size_t k = 0; k < 4; ++k) {
                    // OBJ's v grows upward from the bottom of the image; the host's downward.
                    const Vec2 host_uv = mesh.Uv(i, static_cast<int>(k));
                    const std::array<TvReal, 2> texel{static_cast<TvReal>(host_uv[0]), static_cast<TvReal>(1.0 - host_uv[1])};
                    const std::array<double, 2> uv{texel[0], texel[1]};
                    const auto [number, added] = vts.Insert(KeyOf(uv));
                    vt_of[i][k] = number;
                    if (added) {
                        t += "vt ";
                        AppendCoordinate(t, texel[0]);
                        t += ' ';
                        AppendCoordinate(t, texel[1]);
                        t += '\n';
                        obj.MaybeFlush();
                    }
                }
        }
        for (size_t i = 0; i < mesh.polygons.size(); ++i)
            for (size_t k = 0; k < 4; ++k) {
                // Single precision is plenty for a direction, and keeps the file small.
                const Normal& n = mesh.normals[i][k];
                const std::array<double, 3> key{n[0], n[1], n[2]};
                const auto [number, added] = vns.Insert(KeyOf(key));
                vn_of[i][k] = number;
                if (added) {
                    t += "vn ";
                    AppendShortest(t, n[0]);
                    t += ' ';
                    AppendShortest(t, n[1]);
                    t += ' ';
                    AppendShortest(t, n[2]);
                    t += '\n';
                    obj.MaybeFlush();
                }
            }

        for (const PolygonGroup& group : mesh.groups) {
            const MaterialLook look = MaterialFor(group.selection);
            if (std::find(materials.begin(), materials.end(), group.selection) == materials.end())
                materials.push_back(group.selection);
            t += "usemtl " + OneLine(look.name, "default") + "\n";
            for (int32_t polygon : group.polygons) {
                const auto i = static_cast<size_t>(polygon);
                const TvPolygon& p = mesh.polygons[i];
                // Judged as the file holds the corners, in its units (ZeroArea.h).
                const uint8_t area = engine::TrianglesWithArea(mesh.host_points, p, mesh.scale);
                if (area == 0) {
                    Advance(options.progress);
                    continue;
                }
                // The corners written: all, or those of the one triangle with an area.
                static constexpr int kAll[4] = {0, 1, 2, 3}, kFirst[3] = {0, 1, 2}, kSecond[3] = {0, 2, 3};
                const bool whole = area == (engine::kFirstTriangle | engine::kSecondTriangle) || IsTriangle(p);
                const int* order = whole ? kAll : area == engine::kFirstTriangle ? kFirst : kSecond;
                const int corners = IsTriangle(p) || !whole ? 3 : 4;
                t += 'f';
                for (int n = 0; n < corners; ++n) {
                    const int k = order[n];
                    const auto kk = static_cast<size_t>(k);
                    t += ' ';
                    AppendShortest(t, v_base + static_cast<size_t>(CornerOf(p, k)));
                    t += '/';
                    if (has_uv) AppendShortest(t, vt_base + vt_of[i][kk]);
                    t += '/';
                    AppendShortest(t, vn_base + vn_of[i][kk]);
                }
                t += '\n';
                obj.MaybeFlush();
                Advance(options.progress);
            }
        }
        v_base += mesh.point_count();
        vt_base += vts.size();
        vn_base += vns.size();
    }
    obj.Flush();

    // Texture files beside the .obj, named in the .mtl by their file names.
    const bool textured = options.textures != nullptr && !options.textures->empty();
    std::map<const engine::TextureFile*, std::string> texture_names;
    if (textured)
        for (const auto& [texture, role] : TextureRoles(*options.textures)) {
            const std::string path = TexturePathBeside(options.path, role, *texture);
            if (!StageTexture(*texture, path, files, &error)) return WriteResult::Failure(error);
            texture_names.emplace(texture, Utf8FromPath(PathFromUtf8(path).filename()));
        }
    // The file name of one of the textures, or null.
    using Slot = std::optional<engine::TextureFile> MaterialTextures::*;
    auto texture_name = [&](Slot slot) -> const std::string* {
        if (!textured || !(options.textures->*slot)) return nullptr;
        return &texture_names.at(&*(options.textures->*slot));
    };

    std::string m = "# " + options.generator + "\n";
    for (const std::string& selection : materials) {
        const MaterialLook look = MaterialFor(selection);
        const std::string* colour_map = selection == "tree"    ? texture_name(&MaterialTextures::bark)
                                        : selection == "leafs" ? texture_name(&MaterialTextures::leaf)
                                                               : nullptr;
        m += "\nnewmtl " + OneLine(look.name, "default") + "\n";
        m += "Kd ";
        for (size_t k = 0; k < 3; ++k) {
            if (k != 0) m += ' ';
            // The picture carries the colour: the factor no longer tints it.
            AppendShortest(m, colour_map != nullptr ? 1.0 : look.base_colour[k]);
        }
        m += "\nKa 0 0 0\nKs 0.04 0.04 0.04\nNs 10\nd 1\nillum 2\n";
        if (colour_map != nullptr) m += "map_Kd " + *colour_map + "\n";
        if (selection == "leafs" && colour_map != nullptr) m += "map_d " + *colour_map + "\n";
        if (selection == "tree")
            if (const std::string* normals = texture_name(&MaterialTextures::bark_normal))
                m += "norm " + *normals + "\nmap_Bump " + *normals + "\n";
    }
    *mtl_stream << m;
    return WriteResult::Success();
}

} // namespace host::io
