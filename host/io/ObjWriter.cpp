#include "host/io/ObjWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "host/base/Mix.h"
#include "host/io/ExportMesh.h"
#include "host/io/Materials.h"
#include "host/io/NumberText.h"
#include "host/parallel/Parallel.h"
#include "host/platform/Paths.h"
#include "host/model/TreeNames.h"
#include "host/engine/ZeroArea.h"
#include "host/model/LargeBlock.h"


namespace host::io {

namespace {

// OBJ statements end at the line's end: a name keeps to one line.
std::string OneLine(const std::string& name, const char* fallback)
{
    if (name.empty()) return fallback;
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

// A float's bits as a key: equal keys for equal bits, with a NaN taken quiet, as widening it
// to a double takes it: the numbering keeps apart what a double would keep apart.
inline uint32_t FloatKey(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0) bits |= 0x00400000u;
    return bits;
}

inline uint64_t DoubleKey(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A texture coordinate as the file holds it, in the bits of its doubles.
struct UvKey {
    uint64_t u, v;
    bool operator==(const UvKey& o) const { return u == o.u && v == o.v; }
    size_t Hash() const { return static_cast<size_t>(Mix(u ^ Mix(v))); }
};

// A shading normal, in the bits of its floats.
struct NormalKey {
    uint32_t x, y, z;
    bool operator==(const NormalKey& o) const { return x == o.x && y == o.y && z == o.z; }
    size_t Hash() const { return static_cast<size_t>(Mix((static_cast<uint64_t>(x) | static_cast<uint64_t>(y) << 32) ^ Mix(z))); }
};

// Keys in an array of their own, not zeroed: each is written before it is read.
template <class Key>
struct KeyList {
    LargeBuffer<Key> keys;
    size_t size = 0;
    void Reset(size_t n)
    {
        LargeBuffer<Key>().swap(keys);
        keys.resize(n);
        size = n;
    }
    const Key& operator[](size_t i) const { return keys[i]; }
};

// Room for the slots of a table of at most `keys` keys: a power of 2, at least twice as many.
size_t SlotRoom(size_t keys)
{
    size_t room = 1024;
    while (room < 2 * keys) room *= 2;
    return room;
}

// The distinct keys in the order they first came, each with its number from 0: open
// addressing, at most half full, in arrays the caller gives: room for the most keys the table
// is to hold, and SlotRoom of that many slots. The slots start small and grow with the keys,
// and memory the table never reaches is never touched. They are zeroed by writing them rather
// than taken zeroed from the system: a page first read and then written is faulted twice, and
// the second time every thread's processor is interrupted to forget its old mapping.
template <class Key>
class Numbering {
public:
    Numbering(Key* keys, uint32_t* slots, size_t slot_room) : keys_(keys), slots_(slots)
    {
        Grow(std::min<size_t>(1024, slot_room));
    }

    // The key's number. The slots never outgrow their room: it holds twice the most keys.
    uint32_t Insert(const Key& key)
    {
        if (2 * (size_ + 1) > mask_ + 1) Grow(2 * (mask_ + 1));
        for (size_t at = key.Hash() & mask_;; at = (at + 1) & mask_) {
            const uint32_t slot = slots_[at]; // the key's number + 1; 0 for a free slot
            if (slot == 0) {
                const auto number = static_cast<uint32_t>(size_);
                keys_[size_++] = key;
                slots_[at] = number + 1;
                return number;
            }
            if (keys_[slot - 1] == key) return slot - 1;
        }
    }
    size_t size() const { return size_; }

private:
    void Grow(size_t slots)
    {
        std::fill(slots_, slots_ + slots, 0u);
        mask_ = slots - 1;
        for (size_t i = 0; i < size_; ++i) {
            size_t at = keys_[i].Hash() & mask_;
            while (slots_[at] != 0) at = (at + 1) & mask_;
            slots_[at] = static_cast<uint32_t>(i + 1);
        }
    }

    Key* keys_;
    uint32_t* slots_;
    size_t size_ = 0, mask_ = 0;
};

// How many of the items numbered below go to each thread, at least; and how many threads.
constexpr size_t kMinPerSlice = size_t{1} << 14;
constexpr size_t kSlices = 8;

size_t SlicesFor(size_t n) { return std::clamp<size_t>(n / kMinPerSlice, 1, kSlices); }

// The numbers of the distinct keys among key(0) to key(n - 1) in the order they first come,
// into number[i], and those keys in that order into `distinct`; as one table over all of them
// gives them, but on threads. The keys are split by their hash into parts, each numbered by a
// thread of its own in a table of its own, small enough to stay in the cache; the first item
// of each key then gives its number: how many first items come before it.
template <class Key, class KeyAt>
void NumberInParts(const KeyAt& key, size_t n, uint32_t* number, KeyList<Key>& distinct)
{
    const size_t slices = SlicesFor(n);       // of the items, each on a thread
    const size_t parts = slices == 1 ? 1 : 8; // of the keys, each on a thread; a power of 2
    const size_t per_slice = (n + slices - 1) / slices;
    auto slice_end = [n, per_slice](size_t s) { return std::min(n, (s + 1) * per_slice); };

    // Which part each item's key is in, and how many items of each part each slice holds.
    LargeBuffer<uint8_t> part(n);
    std::vector<std::vector<size_t>> in_slice(slices, std::vector<size_t>(parts, 0));
    ForEachShare(slices, [&](size_t s) {
        for (size_t i = s * per_slice; i < slice_end(s); ++i) {
            part[i] = static_cast<uint8_t>((key(i).Hash() >> 61) & (parts - 1));
            ++in_slice[s][part[i]];
        }
    });

    // Where each part's items begin in the run of all parts' items, one part after the other,
    // and where its slots begin.
    std::vector<size_t> item_at(parts + 1, 0), slot_at(parts + 1, 0);
    for (size_t p = 0; p < parts; ++p) {
        size_t items = 0;
        for (size_t s = 0; s < slices; ++s) items += in_slice[s][p];
        item_at[p + 1] = item_at[p] + items;
        slot_at[p + 1] = slot_at[p] + SlotRoom(items);
    }

    // Per part, for each of its items in order, the first item with the same key; and per
    // part, how many first items each slice holds.
    LargeBuffer<uint32_t> first_of(n);
    std::vector<std::vector<size_t>> firsts(parts, std::vector<size_t>(slices, 0));
    {
        LargeBuffer<Key> part_keys(n);
        LargeBuffer<uint32_t> slots(slot_at[parts]);
        LargeBuffer<uint32_t> first_items(n); // per key of a part's table, its first item
        ForEachShare(parts, [&](size_t p) {
            Numbering<Key> table(part_keys.data() + item_at[p], slots.data() + slot_at[p], slot_at[p + 1] - slot_at[p]);
            uint32_t* const first_item = first_items.data() + item_at[p];
            size_t keys = 0;
            uint32_t* out = first_of.data() + item_at[p];
            for (size_t s = 0; s < slices; ++s)
                for (size_t i = s * per_slice; i < slice_end(s); ++i) {
                    if (part[i] != p) continue;
                    const uint32_t number_in_part = table.Insert(key(i));
                    if (number_in_part == keys) {
                        first_item[keys++] = static_cast<uint32_t>(i);
                        ++firsts[p][s];
                    }
                    *out++ = first_item[number_in_part];
                }
        });
    }

    size_t total = 0;
    std::vector<size_t> rank_before(slices); // first items before each slice
    for (size_t s = 0; s < slices; ++s) {
        rank_before[s] = total;
        for (size_t p = 0; p < parts; ++p) total += firsts[p][s];
    }
    distinct.Reset(total);

    // A first item takes the next number; another takes its first item's, which a slice
    // before may not have yet: those are left to a last pass, marked.
    constexpr uint32_t kLater = UINT32_MAX;
    LargeBuffer<uint32_t> later(n);
    ForEachShare(slices, [&](size_t s) {
        std::vector<size_t> cursor(item_at.begin(), item_at.end() - 1);
        for (size_t before = 0; before < s; ++before)
            for (size_t p = 0; p < parts; ++p) cursor[p] += in_slice[before][p];
        size_t rank = rank_before[s];
        const size_t begin = s * per_slice;
        for (size_t i = begin; i < slice_end(s); ++i) {
            const uint32_t f = first_of[cursor[part[i]]++];
            if (f == i) {
                number[i] = static_cast<uint32_t>(rank);
                distinct.keys[rank++] = key(i);
            } else if (f >= begin) {
                number[i] = number[f];
            } else {
                number[i] = kLater;
                later[i] = f;
            }
        }
    });
    ForEachShare(slices, [&](size_t s) {
        for (size_t i = s * per_slice; i < slice_end(s); ++i)
            if (number[i] == kLater) number[i] = number[later[i]];
    });
}

// As NumberInParts, for the keys key_of(0) to key_of(n - 1). Each slice of the items first
// numbers its own keys in a table of its own; the slices' distinct keys, one slice after the
// other, are then numbered by NumberInParts, which gives each key the number it first gets
// in the whole run of items: the slices' tables take out the repeats near each other (a
// texture coordinate's hundreds of corners), NumberInParts those far apart.
template <class Key, class KeyOf>
void NumberFirstSeen(size_t n, const KeyOf& key_of, uint32_t* number, KeyList<Key>& distinct)
{
    const size_t slices = SlicesFor(n);
    const size_t per_slice = (n + slices - 1) / slices;
    auto slice_begin = [n, per_slice](size_t s) { return std::min(n, s * per_slice); };
    // Each slice's distinct keys from its first item on, and its table's slots.
    LargeBuffer<Key> keys(n);
    std::vector<size_t> count(slices);
    {
        const size_t room = SlotRoom(per_slice);
        LargeBuffer<uint32_t> slots(slices * room);
        ForEachShare(slices, [&](size_t s) {
            const size_t begin = slice_begin(s), end = slice_begin(s + 1);
            Numbering<Key> table(keys.data() + begin, slots.data() + s * room, room);
            for (size_t i = begin; i < end; ++i) number[i] = table.Insert(key_of(i));
            count[s] = table.size();
        });
    }
    if (slices == 1) {
        distinct.keys = std::move(keys);
        distinct.size = count[0];
        return;
    }
    std::vector<size_t> offset(slices + 1, 0); // of each slice's keys in the run of them
    for (size_t s = 0; s < slices; ++s) offset[s + 1] = offset[s] + count[s];
    const size_t m = offset[slices];
    LargeBuffer<uint32_t> number_of_key(m);
    NumberInParts(
        [&keys, &offset, &slice_begin](size_t j) -> const Key& {
            const auto s = static_cast<size_t>(std::upper_bound(offset.begin(), offset.end(), j) - offset.begin()) - 1;
            return keys[slice_begin(s) + (j - offset[s])];
        },
        m, number_of_key.data(), distinct);
    LargeBuffer<Key>().swap(keys);
    ForEachShare(slices, [&](size_t s) {
        for (size_t i = slice_begin(s); i < slice_begin(s + 1); ++i) number[i] = number_of_key[offset[s] + number[i]];
    });
}

// The text of the file, written in order. Runs of lines are made on threads into a fixed set
// of buffers, round after round, and each round's text goes to the file while the next round
// is made: the text never needs memory of the file's size, and the buffers, touched once, are
// all the fresh memory it takes.
class ObjText {
public:
    // The longest line Lines takes.
    static constexpr size_t kMaxLine = 1024;

    explicit ObjText(std::ostream& out) : out_(out) {}

    // Text that comes before the next lines.
    std::string& text() { return text_; }

    // What lines tell of themselves as they are made, summed over them.
    struct Tally {
        size_t kept = 0, left_out = 0; // a face's triangles written, and those left out
    };

    // Lines 0 to n - 1, each made by line(i, at), which writes at most `max_line` (up to
    // kMaxLine) characters at `at`, none for a line left out, and answers their end; or by
    // line(i, at, tally), which adds to the tally of its slice. `progress` is told of each line
    // once it is made. Answers the lines' tally.
    template <class Line>
    Tally Lines(size_t n, size_t max_line, Progress* progress, const Line& line)
    {
        Tally total;
        if (n == 0) return total;
        if (!text_.empty()) Flush();
        if (sets_[0].empty()) {
            // One block for all the slices: not zeroed, a page is first touched by the thread
            // that makes its text.
            text_memory_.resize(2 * kSlices * (kSliceBytes + kMaxLine));
            char* at = text_memory_.data();
            for (std::vector<Slice>& set : sets_) {
                set.resize(kSlices);
                for (Slice& slice : set) {
                    slice.text = at;
                    at += kSliceBytes + kMaxLine;
                }
            }
        }
        const size_t per_slice = kSliceBytes / std::clamp<size_t>(max_line, 1, kMaxLine);
        for (size_t begin = 0; begin < n;) {
            const size_t count = std::min(n - begin, per_slice * kSlices);
            const size_t slices = (count + per_slice - 1) / per_slice;
            std::vector<Slice>& fill = sets_[round_ % 2];
            // The text of the round before goes to the file as one more task of this round, the
            // first, which the thread that starts the round takes itself: a thread woken for
            // it could start late, and the round waits for the file.
            const size_t writing = pending_ != 0 ? 1 : 0;
            ForEachShare(slices + writing, [&](size_t share) {
                if (share < writing) {
                    WritePending();
                    return;
                }
                const size_t task = share - writing;
                char* const text = fill[task].text;
                char* at = text;
                const size_t end = std::min(begin + count, begin + (task + 1) * per_slice);
                Tally& tally = fill[task].tally;
                tally = {};
                for (size_t i = begin + task * per_slice; i < end; ++i) {
                    if constexpr (std::is_invocable_v<const Line&, size_t, char*, Tally&>) at = line(i, at, tally);
                    else at = line(i, at);
                }
                fill[task].length = static_cast<size_t>(at - text);
            });
            for (size_t k = 0; k < slices; ++k) {
                total.kept += fill[k].tally.kept;
                total.left_out += fill[k].tally.left_out;
            }
            pending_ = slices;
            ++round_;
            Advance(progress, count);
            begin += count;
        }
        return total;
    }

    // Releases the memory of the text, once it is all in the file.
    void ReleaseText()
    {
        LargeBuffer<char>().swap(text_memory_);
        sets_ = {};
    }

    // Everything made so far to the file.
    void Flush()
    {
        WritePending();
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    // Each slice of a round holds this much text (and room for the longest line beyond it, as
    // a number is written into room for the longest number); a round has up to kSlices
    // slices, and there are two sets of them: the one being made and the one being written.
    static constexpr size_t kSliceBytes = size_t{1} << 18;
    static constexpr size_t kSlices = 12;

    struct Slice {
        char* text = nullptr; // in text_memory_
        size_t length = 0;
        Tally tally;
    };

    // The last round's text, when it has not gone to the file yet.
    void WritePending()
    {
        const std::vector<Slice>& made = sets_[(round_ + 1) % 2];
        for (size_t k = 0; k < pending_; ++k) out_.write(made[k].text, static_cast<std::streamsize>(made[k].length));
        pending_ = 0;
    }

    std::ostream& out_;
    std::string text_;
    LargeBuffer<char> text_memory_;
    std::array<std::vector<Slice>, 2> sets_;
    size_t round_ = 0;   // rounds made; the last one's slices are in sets_[(round_ + 1) % 2]
    size_t pending_ = 0; // slices of the last round not yet written
};

// How many digits `n` has.
size_t Digits(size_t n)
{
    size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

} // namespace

std::string ObjMaterialPath(const std::string& obj_path)
{
    return Utf8FromPath(PathFromUtf8(obj_path).replace_extension(".mtl"));
}

namespace {

// The polygon objects of the hierarchy that hold anything, depth first.
std::vector<const PolygonObject*> ObjectsToWrite(const Object& root)
{
    std::vector<const PolygonObject*> objects;
    std::vector<const Object*> pending{&root};
    while (!pending.empty()) {
        const Object* o = pending.back();
        pending.pop_back();
        if (const auto* p = dynamic_cast<const PolygonObject*>(o);
            p != nullptr && (p->points().size() != 0 || p->polygons().size() != 0))
            objects.push_back(p);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) pending.push_back(it->get());
    }
    return objects;
}

// An object made ready for its lines: its mesh, and per polygon corner (4 i + k) the index
// (from 0 within the object) of its vt and vn, the distinct values numbered in the order they
// first come.
struct Numbered {
    std::optional<ExportMesh> mesh;
    LargeBuffer<uint32_t> vt_of, vn_of;
    KeyList<UvKey> vts;
    KeyList<NormalKey> vns;
    std::string error; // why there is no mesh
};

// The mesh, or the reason it cannot be written.
void Prepare(const PolygonObject& object, double scale, Numbered& ready)
{
    ready.mesh = PrepareMesh(object, &ready.error);
    if (!ready.mesh) return;
    ready.mesh->scale = scale;
    if (4 * ready.mesh->polygons.size() >= UINT32_MAX) {
        ready.mesh.reset();
        ready.error = "\"" + object.name() + "\" has too many polygons for an OBJ file";
    }
}

void NumberUvs(Numbered& ready)
{
    const ExportMesh& mesh = *ready.mesh;
    if (!mesh.has_uv) return;
    const size_t n_corners = 4 * mesh.polygons.size();
    ready.vt_of.resize(n_corners);
    NumberFirstSeen(
        n_corners,
        [&mesh](size_t c) {
            // OBJ's v grows upward from the bottom of the image; the host's downward.
            const Vec2 host_uv = mesh.Uv(c / 4, static_cast<int>(c % 4));
            const TvReal u = static_cast<TvReal>(host_uv[0]), v = static_cast<TvReal>(1.0 - host_uv[1]);
            return UvKey{DoubleKey(u), DoubleKey(v)};
        },
        ready.vt_of.data(), ready.vts);
}

void NumberNormals(Numbered& ready)
{
    ExportMesh& mesh = *ready.mesh;
    const size_t n_corners = 4 * mesh.polygons.size();
    ready.vn_of.resize(n_corners);
    NumberFirstSeen(
        n_corners,
        [&mesh](size_t c) {
            const Normal& n = mesh.normals[c / 4][c % 4];
            return NormalKey{FloatKey(n[0]), FloatKey(n[1]), FloatKey(n[2])};
        },
        ready.vn_of.data(), ready.vns);
    // The lines take the normals by their numbers.
    LargeBuffer<std::array<Normal, 4>>().swap(mesh.normals);
}

// The next object made ready while the lines of one before are made and written: the file
// takes most of that time, and most threads wait for it.
void MakeReady(const PolygonObject& object, double scale, Numbered& ready)
{
    Prepare(object, scale, ready);
    if (ready.mesh) RunBeside([&] { NumberNormals(ready); }, [&] { NumberUvs(ready); });
}

// Each number in the precision the host holds it, in the fewest digits that read back to it.
constexpr size_t kNumber = kMaxNumberText;

void WritePoints(ObjText& obj, const ExportMesh& mesh)
{
    obj.Lines(mesh.point_count(), 3 * kNumber + 5, nullptr, [&mesh](size_t i, char* at) {
        const Vec3 p = mesh.Point(i);
        *at++ = 'v';
        for (double c : p) {
            *at++ = ' ';
            at = WriteCoordinate(at, static_cast<TvReal>(c));
        }
        *at++ = '\n';
        return at;
    });
}

void WriteTextureCoordinates(ObjText& obj, const KeyList<UvKey>& vts)
{
    obj.Lines(vts.size, 2 * kNumber + 5, nullptr, [&vts](size_t i, char* at) {
        *at++ = 'v';
        *at++ = 't';
        for (uint64_t bits : {vts[i].u, vts[i].v}) {
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            *at++ = ' ';
            at = WriteCoordinate(at, static_cast<TvReal>(value));
        }
        *at++ = '\n';
        return at;
    });
}

// Single precision is plenty for a direction, and keeps the file small.
void WriteNormals(ObjText& obj, const KeyList<NormalKey>& vns)
{
    obj.Lines(vns.size, 3 * kNumber + 5, nullptr, [&vns](size_t i, char* at) {
        *at++ = 'v';
        *at++ = 'n';
        for (uint32_t bits : {vns[i].x, vns[i].y, vns[i].z}) {
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            *at++ = ' ';
            at = WriteShortest(at, value);
        }
        *at++ = '\n';
        return at;
    });
}

// OBJ numbers its v, vt and vn lines from 1 across the whole file: the first of an object's.
struct LineBases {
    size_t v = 1, vt = 1, vn = 1;
};

// The face of polygon i at `at` as v/vt/vn corners: all of them, or those of its one triangle
// with an area; nothing for a polygon without area. Counts what it writes and leaves out.
char* FaceLine(const Numbered& ready, const LineBases& bases, size_t i, char* at, ObjText::Tally& counted)
{
    const ExportMesh& mesh = *ready.mesh;
    const TvPolygon& p = mesh.polygons[i];
    // Judged as the file holds the corners, in its units (ZeroArea.h).
    const uint8_t area = engine::TrianglesWithArea(mesh.host_points, p, mesh.scale);
    const size_t kept = engine::CountTriangles(std::span<const uint8_t>(&area, 1));
    counted.kept += kept;
    counted.left_out += engine::TrianglesOf(p) - kept;
    if (area == 0) return at;
    static constexpr int kAll[4] = {0, 1, 2, 3}, kFirst[3] = {0, 1, 2}, kSecond[3] = {0, 2, 3};
    const bool whole = area == (engine::kFirstTriangle | engine::kSecondTriangle) || IsTriangle(p);
    const int* order = whole ? kAll : area == engine::kFirstTriangle ? kFirst : kSecond;
    const int corners = IsTriangle(p) || !whole ? 3 : 4;
    *at++ = 'f';
    for (int n = 0; n < corners; ++n) {
        const int k = order[n];
        const auto kk = static_cast<size_t>(k);
        *at++ = ' ';
        at = WriteShortest(at, bases.v + static_cast<size_t>(CornerOf(p, k)));
        *at++ = '/';
        if (mesh.has_uv) at = WriteShortest(at, bases.vt + ready.vt_of[4 * i + kk]);
        *at++ = '/';
        at = WriteShortest(at, bases.vn + ready.vn_of[4 * i + kk]);
    }
    *at++ = '\n';
    return at;
}

// Everything of an object after its points: its vt and vn lines, and its faces, a `usemtl` for
// each group; the groups' selections noted in `materials` in the order of first use.
void WriteObjectRest(ObjText& obj, const PolygonObject& object, const Numbered& ready, const LineBases& bases,
                     const ObjOptions& options, std::vector<std::string>& materials)
{
    const ExportMesh& mesh = *ready.mesh;
    WriteTextureCoordinates(obj, ready.vts);
    WriteNormals(obj, ready.vns);
    // A face's corners as v/vt/vn, each number at most as long as the last one's.
    const size_t v_last = bases.v + mesh.point_count(), vt_last = bases.vt + ready.vts.size, vn_last = bases.vn + ready.vns.size;
    const size_t max_face = 2 + 4 * (3 + Digits(v_last) + Digits(vt_last) + Digits(vn_last));
    const bool leaves = IsLeaves(object);
    for (const PolygonGroup& group : mesh.groups) {
        const MaterialLook look = MaterialFor(group.selection);
        if (std::find(materials.begin(), materials.end(), group.selection) == materials.end())
            materials.push_back(group.selection);
        obj.text() += "usemtl " + OneLine(look.name, "default") + "\n";
        const auto tally =
            obj.Lines(group.polygons.size(), max_face, options.progress, [&](size_t j, char* at, ObjText::Tally& counted) {
                return FaceLine(ready, bases, static_cast<size_t>(group.polygons[j]), at, counted);
            });
        if (options.counted != nullptr) {
            (leaves ? options.counted->leaves : options.counted->wood) += tally.kept;
            options.counted->left_out += tally.left_out;
        }
    }
}

// The texture files beside the .obj (written into `files`) and the text of the .mtl, which
// names them by their file names: a material for each selection, in the order of first use.
Result<std::string> MaterialLibrary(const ObjOptions& options, const std::vector<std::string>& materials, OutputSink& files)
{
    const bool textured = options.textures != nullptr && !options.textures->empty();
    std::map<const TextureFile*, std::string> texture_names;
    if (textured)
        for (const auto& [texture, role] : TextureRoles(*options.textures)) {
            const std::string path = TexturePathBeside(options.path, role, *texture);
            std::string error;
            if (!StageTexture(*texture, path, files, &error)) return Result<std::string>::Failure(error);
            texture_names.emplace(texture, Utf8FromPath(PathFromUtf8(path).filename()));
        }
    // The file name of one of the textures, or null.
    using Slot = std::optional<TextureFile> MaterialTextures::*;
    auto texture_name = [&](Slot slot) -> const std::string* {
        if (!textured || !(options.textures->*slot)) return nullptr;
        return &texture_names.at(&*(options.textures->*slot));
    };

    std::string m = "# " + options.generator + "\n";
    for (const std::string& selection : materials) {
        const MaterialLook look = MaterialFor(selection);
        const std::string* colour_map = selection == kWoodSelection     ? texture_name(&MaterialTextures::bark)
                                        : selection == kLeavesSelection ? texture_name(&MaterialTextures::leaf)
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
        if (selection == kLeavesSelection && colour_map != nullptr) m += "map_d " + *colour_map + "\n";
        if (selection == kWoodSelection)
            if (const std::string* normals = texture_name(&MaterialTextures::bark_normal))
                m += "norm " + *normals + "\nmap_Bump " + *normals + "\n";
    }
    return m;
}

// The objects one after another: an object's points are written while its corners are
// numbered, and its faces while the next object is made ready.
Result<void> WriteObjFiles(const Object& root, const ObjOptions& options, OutputSink& files)
{
    std::string error;
    const std::vector<const PolygonObject*> objects = ObjectsToWrite(root);
    const std::string mtl_path = ObjMaterialPath(options.path);
    std::ostream* obj_stream = files.Add(options.path, &error);
    if (obj_stream == nullptr) return Result<void>::Failure(error);
    std::ostream* mtl_stream = files.Add(mtl_path, &error);
    if (mtl_stream == nullptr) return Result<void>::Failure(error);

    ObjText obj(*obj_stream);
    std::string& t = obj.text();
    t += "# " + options.generator + "\n";
    t += "mtllib " + Utf8FromPath(PathFromUtf8(mtl_path).filename()) + "\n";
    if (dynamic_cast<const PolygonObject*>(&root) == nullptr) {
        const std::string& group = root.name().empty() ? options.root_name : root.name();
        if (!group.empty()) t += "g " + OneLine(group, "tree") + "\n";
    }

    std::vector<std::string> materials; // in the order of first use
    LineBases bases;
    Numbered ready, next;
    bool numbered = false; // whether `ready` was made ready beside the object before
    // Once the last object is numbered, no more arrays are made: what is released from then on
    // (the objects before, and the last one and the text at the end) goes back to the system
    // beside the writing, rather than at the process's exit, which the caller waits for.
    std::optional<ConcurrentRelease> release_beside;
    for (size_t index = 0; index < objects.size(); ++index) {
        const PolygonObject* object = objects[index];
        if (!numbered) Prepare(*object, options.scale, ready);
        if (!ready.mesh) return Result<void>::Failure(ready.error);
        t += "o " + OneLine(object->name(), "object") + "\n";
        // The file takes the points while the corners are numbered: what it takes in is most
        // of the time of writing it. The points' text keeps the worker pool: its rounds are
        // many short steps over threads, which would each start threads of their own.
        const bool last = index + 1 == objects.size();
        const ExportMesh& mesh = *ready.mesh;
        if (numbered) {
            if (last) release_beside.emplace(); // the objects before go back while the points are written
            WritePoints(obj, mesh);
        } else {
            RunBeside([&] { WritePoints(obj, mesh); }, [&] { NumberNormals(ready); }, [&] { NumberUvs(ready); });
            if (last) release_beside.emplace();
        }
        const auto rest = [&] { WriteObjectRest(obj, *object, ready, bases, options, materials); };
        numbered = !last;
        if (numbered) RunBeside(rest, [&] { MakeReady(*objects[index + 1], options.scale, next); });
        else rest();
        bases.v += mesh.point_count();
        bases.vt += ready.vts.size;
        bases.vn += ready.vns.size;
        ready = std::move(next);
        next = Numbered{};
    }
    obj.Flush();
    obj.ReleaseText();
    release_beside.reset();

    Result<std::string> library = MaterialLibrary(options, materials, files);
    if (!library) return Result<void>::Failure(library.error());
    *mtl_stream << *library;
    return Result<void>::Success();
}

} // namespace

Result<void> WriteObj(const Object& root, const ObjOptions& options, OutputSink& files)
{
    return Guarded("the OBJ file", [&] { return WriteObjFiles(root, options, files); });
}

} // namespace host::io
