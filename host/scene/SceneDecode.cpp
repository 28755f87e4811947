// Reading a document from the bytes of a scene file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "host/scene/ByteReader.h"
#include "host/scene/Crc32.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFormat.h"
#include "host/model/HyperFile.h"
#include "host/model/PluginObject.h"
#include "host/plugin/Registry.h"

namespace host {
namespace {

using namespace scene_format;

// Counts are unsigned in the file, but UVWTag::Make takes an int32_t; this limit keeps that cast
// from turning negative.
constexpr uint32_t kMaxCount = std::numeric_limits<int32_t>::max();

// Knows two editions only; CheckFrame refuses all others before it asks for a name.
const char* EditionName(uint32_t edition) { return edition == 120 ? "1.20" : "2.00"; }

// Does not check bounds itself: the caller must know that four bytes exist at `at`. CheckFrame's
// size tests see to that for the header fields and the checksum.
uint32_t ReadU32At(std::span<const uint8_t> bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

uint64_t ReadU64At(std::span<const uint8_t> bytes, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    return v;
}

// The content of a whole, undamaged file of a format and edition this host reads.
std::span<const uint8_t> CheckFrame(std::span<const uint8_t> bytes)
{
    // The tests run in the order magic, header size, version, edition, length, checksum, because
    // each relies on the ones before it: the fixed offsets may be read only once the header is
    // known to be there, and the checksum can be found only once the length is right.
    const size_t size = bytes.size();
    // Compares only as much of the magic as the file has, so a file cut off inside it, or an empty
    // one, is reported as ending within its header and not as a foreign file.
    const size_t magic_seen = std::min(size, kMagic.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magic_seen), kMagic.begin()))
        ByteReader::Fail(0, "this is not a Tolvo scene file");
    if (size < kHeaderSize) ByteReader::Fail(size, "the file ends within its header");

    // Tested long before the checksum, so a file of another version is named as such and not
    // called damaged.
    const uint32_t version = ReadU32At(bytes, kVersionOffset);
    if (version != kFormatVersion)
        ByteReader::Fail(kVersionOffset, "the file is of format version " + std::to_string(version) +
                                             ", this host reads version " + std::to_string(kFormatVersion));
    const uint32_t edition = ReadU32At(bytes, kEditionOffset);
    if (edition != 200 && edition != 120)
        ByteReader::Fail(kEditionOffset, "the file names edition " + std::to_string(edition) + ", which does not exist");
    // An edition 1.20 host keeps single-precision numbers: it would round what 2.00 saved.
    if (TOLVO_EDITION == 120 && edition != 120)
        ByteReader::Fail(kEditionOffset, std::string("the scene was saved by an edition ") + EditionName(edition) +
                                             " host, this edition 1.20 host cannot keep its numbers");

    const uint64_t length = ReadU64At(bytes, kLengthOffset);
    // The bytes between header and trailer. The size is tested first because the unsigned
    // subtraction would wrap for a file too short to hold both.
    const uint64_t present = size >= kHeaderSize + kTrailerSize ? size - kHeaderSize - kTrailerSize : 0;
    // The second test catches a length of 0 with an incomplete checksum: `present` is then 0 as
    // well, and the first test alone would pass it.
    if (length > present || size < kHeaderSize + kTrailerSize)
        ByteReader::Fail(size, "the file is cut short: its header announces " + std::to_string(length) +
                                   " bytes of content and a checksum, only " + std::to_string(size - kHeaderSize) +
                                   " bytes follow it");
    // Here `length` is below `present`, so the sum stays inside the file and points at the first
    // surplus byte.
    if (length < present)
        ByteReader::Fail(kHeaderSize + length + kTrailerSize,
                         std::to_string(present - length) + " bytes follow the end of the scene");

    // Both length tests have passed, so `length` equals `present`: the cast loses nothing and the
    // four checksum bytes lie within the file.
    const size_t checksum_at = kHeaderSize + static_cast<size_t>(length);
    // The sum covers the header too, everything before the checksum itself.
    if (Crc32(bytes.first(checksum_at)) != ReadU32At(bytes, checksum_at))
        ByteReader::Fail(checksum_at, "the checksum does not match the content: the file is damaged");
    return bytes.subspan(kHeaderSize, static_cast<size_t>(length));
}

// Rebuilds the document by walking the content once, in exactly the order Encoder writes it: an
// object's head and parameters, plug-in data, geometry, tags, then children by recursion. Nothing
// marks where a field begins, so a read that is added, dropped or moved shifts all that follow and
// needs the same change in Encoder. Failures throw, and the unique_ptrs then free whatever was
// built so far.
class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> content) : r_(content, kHeaderSize) {}

    std::unique_ptr<Document> Decode()
    {
        auto document = std::make_unique<Document>();
        // Caps the top level only; CountNode keeps the total over all levels.
        const uint32_t n = r_.Count("the object count", kMinObjectSize, kMaxNodes);
        for (uint32_t i = 0; i < n; ++i) document->Insert(ReadObject(0));
        // Left-over bytes mean that counts and content disagree, even though the checksum matched.
        if (r_.remaining() != 0) ByteReader::Fail(r_.offset(), "the content goes on after the last object");
        return document;
    }

private:
    // For allocations that report failure by a null or false result; those that throw
    // std::bad_alloc are caught in DecodeScene.
    [[noreturn]] static void OutOfMemory(size_t at, const std::string& what)
    {
        ByteReader::Fail(at, "not enough memory for " + what);
    }

    TvReal Real(std::string_view what)
    {
        // Taken before the read, which moves the offset past the number.
        const size_t at = r_.offset();
        const double d = r_.Real(what);
#if TOLVO_EDITION == 120
        // Edition 1.20 files hold widened floats; anything else is no number this host keeps.
        const bool exact = std::isnan(d) || std::isinf(d) ||
                           (std::fabs(d) <= std::numeric_limits<float>::max() && static_cast<double>(static_cast<float>(d)) == d);
        // 0.5 passes, since a float holds it exactly; 0.1 stored as a double does not. The range
        // is tested before the cast because converting a double beyond a float's range is
        // undefined.
        if (!exact) ByteReader::Fail(at, std::string(what) + " is not a single-precision number");
        return static_cast<float>(d);
#else
        (void)at;
        return d;
#endif
    }

    TvVector Vector(std::string_view what)
    {
        TvVector v;
        v.x = Real(what);
        v.y = Real(what);
        v.z = Real(what);
        return v;
    }

    bool Bool(std::string_view what)
    {
        const size_t at = r_.offset();
        const uint8_t b = r_.U8(what);
        // Refusing 2 to 255 leaves each bool a single stored form.
        if (b > 1) ByteReader::Fail(at, std::string(what) + " is " + std::to_string(b) + ", not 0 or 1");
        return b == 1;
    }

    void CountNode(size_t at)
    {
        // Objects and tags share this count, and each is counted before it is built.
        if (++nodes_ > kMaxNodes)
            ByteReader::Fail(at, "the file holds more than " + std::to_string(kMaxNodes) + " objects and tags");
    }

    Container ReadContainer()
    {
        const size_t at = r_.offset();
        // This limit holds for one container; `values_` carries the sum over the whole file, so
        // many containers of allowed size can still be refused together.
        const uint32_t n = r_.Count("the parameter count", kMinEntrySize, kMaxValues);
        values_ += n;
        if (values_ > kMaxValues)
            ByteReader::Fail(at, "the file holds more than " + std::to_string(kMaxValues) + " parameter values");
        Container container;
        // Wider than an ID so that it can start below all of them: the smallest int32_t is still
        // accepted as a first ID.
        int64_t previous = std::numeric_limits<int64_t>::min();
        for (uint32_t i = 0; i < n; ++i) {
            const size_t id_at = r_.offset();
            const int32_t id = r_.I32("a parameter ID");
            // IDs must rise strictly: 3, 7, 7 fails at the second 7 and 3, 7, 5 at the 5. So no ID
            // reaches Set twice.
            if (id <= previous) ByteReader::Fail(id_at, "parameter " + std::to_string(id) + " is out of order or repeated");
            previous = id;
            const size_t type_at = r_.offset();
            const uint8_t type = r_.U8("a parameter's type");
            switch (type) {
            case kBool: container.Set(id, Bool("a bool parameter")); break;
            case kLong: container.Set(id, r_.I32("a long parameter")); break;
            case kReal: container.Set(id, Real("a real parameter")); break;
            case kVector: container.Set(id, Vector("a vector parameter")); break;
            case kString: container.Set(id, r_.Text("a string parameter", kMaxTextSize)); break;
            // An unknown type cannot be skipped, because the size of its value is not stored.
            default:
                ByteReader::Fail(type_at, "parameter " + std::to_string(id) + " has the unknown type " + std::to_string(type));
            }
        }
        return container;
    }

    std::unique_ptr<Tag> ReadTag()
    {
        const size_t at = r_.offset();
        CountNode(at);
        const int32_t type = r_.I32("a tag's type");
        // Name and parameters come before the part that depends on the type, so they wait in
        // locals until the tag exists and are moved into it at the end.
        std::string name = r_.Text("a tag's name", kMaxTextSize);
        Container container = ReadContainer();
        std::unique_ptr<Tag> tag;
        switch (type) {
        case TV_TYPE_UVW_TAG: {
            const size_t count_at = r_.offset();
            const uint32_t n = r_.Count("the UVW quad count", kQuadSize, kMaxCount);
            // Count has already matched `n` against the bytes left, so a wrong count cannot ask
            // for far more memory than the file could fill.
            auto uvw = UVWTag::Make(static_cast<int32_t>(n));
            if (!uvw) OutOfMemory(count_at, std::to_string(n) + " UVW quads");
            for (TvUVWQuad& q : uvw->quads().span()) {
                q.a = Vector("a UVW quad");
                q.b = Vector("a UVW quad");
                q.c = Vector("a UVW quad");
                q.d = Vector("a UVW quad");
            }
            tag = std::move(uvw);
            break;
        }
        case TV_TYPE_POLYGON_SELECTION_TAG: {
            const size_t count_at = r_.offset();
            const uint32_t n = r_.Count("the selection's range count", kRangeSize, kMaxCount);
            std::vector<Select::Range> ranges(n);
            for (Select::Range& range : ranges) {
                range.first = r_.I32("a selection range");
                range.last = r_.I32("a selection range");
            }
            tag = MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, 0);
            if (!tag) OutOfMemory(at, "a selection tag");
            // The cast relies on MakeTag giving a SelectionTag for this type. Assign judges the
            // ranges as a whole, so its refusal is reported at their count and not at a single
            // range.
            if (!static_cast<SelectionTag&>(*tag).select().Assign(std::move(ranges)))
                ByteReader::Fail(count_at, "the ranges of selection '" + name + "' are not sorted, apart and positive");
            break;
        }
        case TV_TYPE_PHONG_TAG: {
            const bool on = Bool("the phong tag's switch");
            const bool angle_limit = Bool("the phong tag's angle limit");
            const TvReal angle = Real("the phong angle");
            tag = MakeTag(TV_TYPE_PHONG_TAG, 0);
            if (!tag) OutOfMemory(at, "a phong tag");
            auto& phong = static_cast<PhongTag&>(*tag);
            phong.on = on;
            phong.angle_limit = angle_limit;
            phong.angle = angle;
            break;
        }
        // Nothing in a tag's bytes tells its length, so an unknown tag ends the load; there is no
        // way to step over it.
        default: ByteReader::Fail(at, "tag '" + name + "' is of the unknown type " + std::to_string(type));
        }
        tag->set_name(std::move(name));
        tag->container() = std::move(container);
        return tag;
    }

    // Reads the plug-in part of an object and has the registered type make it. All fields are read
    // before the registry is asked, so the error for an unregistered type can give the type name
    // from the file.
    std::unique_ptr<Object> MakePluginObject(size_t at, int32_t type, const std::string& name, Container container)
    {
        const std::string type_name = r_.Text("an object's type name", kMaxTextSize);
        const int32_t level = r_.I32("an object's disk level");
        const size_t data_at = r_.offset();
        // An element size of 1 makes the count a length in bytes.
        const uint32_t n = r_.Count("the length of the plug-in's data", 1, kMaxPluginDataSize);
        const auto data = r_.Bytes(n, "the plug-in's data");

        const RegisteredObject* registered = Registry::Global().Find(type);
        if (registered == nullptr)
            ByteReader::Fail(at, "object '" + name + "' is of type " + std::to_string(type) + " (" + type_name +
                                     "), which no loaded plug-in registered");
        std::unique_ptr<Object> object = CreatePluginObject(*registered);
        if (!object)
            ByteReader::Fail(at, "the plug-in could not make object '" + name + "' of type " + std::to_string(type) + " (" +
                                     type_name + ")");
        // The object is what the file says, not what its Init made.
        while (!object->tags().empty()) object->RemoveTag(object->tags().back().get());
        // When CallRead runs, the object has its parameters from the file but not yet its name,
        // geometry, tags or children: ReadObject adds those afterwards.
        object->container() = std::move(container);
        // The plug-in gets its own copy of its block, and `r_` already stands behind it. However
        // much the plug-in reads, the fields that follow stay in place.
        HyperFile hf(std::vector<uint8_t>(data.begin(), data.end()));
        // `level` is the disk level stored with the data, not the one the type is registered with
        // now, so that the plug-in can tell which layout it is given.
        if (!CallRead(*object, hf, level))
            ByteReader::Fail(data_at, "the plug-in could not read the data of object '" + name + "'");
        return object;
    }

    // Each array is sized from its count before it is filled, points first and polygons after
    // them.
    void ReadGeometry(PolygonObject& mesh)
    {
        const size_t points_at = r_.offset();
        const uint32_t points = r_.Count("the point count", kPointSize, kMaxCount);
        if (!mesh.points().allocate(points)) OutOfMemory(points_at, std::to_string(points) + " points");
        for (TvVector& p : mesh.points().span()) p = Vector("a point");
        const size_t polygons_at = r_.offset();
        const uint32_t polygons = r_.Count("the polygon count", kPolygonSize, kMaxCount);
        if (!mesh.polygons().allocate(polygons)) OutOfMemory(polygons_at, std::to_string(polygons) + " polygons");
        for (TvPolygon& p : mesh.polygons().span()) {
            p.a = r_.I32("a polygon");
            p.b = r_.I32("a polygon");
            p.c = r_.I32("a polygon");
            p.d = r_.I32("a polygon");
        }
    }

    // Reads one object with everything below it. `depth` is 0 for the objects at the top of the
    // document and grows by one with each generation.
    std::unique_ptr<Object> ReadObject(int depth)
    {
        const size_t at = r_.offset();
        // Also bounds the recursion, and with it the stack a file can use. Depth kMaxDepth itself
        // is still allowed, as in WriteObject.
        if (depth > kMaxDepth) ByteReader::Fail(at, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        CountNode(at);
        const int32_t type = r_.I32("an object's type");
        const size_t kind_at = r_.offset();
        const uint8_t kind = r_.U8("an object's kind");
        std::string name = r_.Text("an object's name", kMaxTextSize);
        Container container = ReadContainer();

        std::unique_ptr<Object> object;
        if (kind == kPluginObject) {
            object = MakePluginObject(at, type, name, std::move(container));
        } else if (kind == kHostObject) {
            // The kind says who makes the object, the type what it is; a host object may only be
            // one of these two.
            if (type != TV_TYPE_NULL_OBJECT && type != TV_TYPE_POLYGON_OBJECT)
                ByteReader::Fail(at, "object '" + name + "' is of type " + std::to_string(type) +
                                         ", which is no object type of this host");
            object = MakeObject(type);
            if (!object) OutOfMemory(at, "object '" + name + "'");
            object->container() = std::move(container);
        } else {
            ByteReader::Fail(kind_at, "object '" + name + "' is of the unknown kind " + std::to_string(kind));
        }
        // Set only here because the messages above still need `name`. The move gives it away, so
        // the message below asks the object for its name.
        object->set_name(std::move(name));

        if (type == TV_TYPE_POLYGON_OBJECT) {
            // Kind and type are separate fields, so a plug-in object may carry this type as well;
            // the cast makes sure that there is a mesh to fill.
            auto* mesh = dynamic_cast<PolygonObject*>(object.get());
            if (mesh == nullptr) ByteReader::Fail(at, "object '" + object->name() + "' is no polygon object here");
            ReadGeometry(*mesh);
        }

        // Tags and children both have a count even when there are none, and each count is limited
        // by the bytes left before the loop starts.
        const uint32_t tags = r_.Count("the tag count", kMinTagSize, kMaxNodes);
        for (uint32_t i = 0; i < tags; ++i) object->AttachTag(ReadTag());
        const uint32_t children = r_.Count("the child count", kMinObjectSize, kMaxNodes);
        for (uint32_t i = 0; i < children; ++i) object->AppendChild(ReadObject(depth + 1));
        return object;
    }

    ByteReader r_;
    // Totals over the whole file, not reset between objects. 64 bits keep the sums of u32 counts
    // from wrapping before they are compared.
    uint64_t nodes_ = 0;
    uint64_t values_ = 0;
};

} // namespace

std::unique_ptr<Document> DecodeScene(std::span<const uint8_t> bytes, std::string_view file_name, std::string* error)
{
    try {
        // The frame is checked before any object is built. The content is a view into `bytes`,
        // which therefore has to stay alive until Decode returns.
        return Decoder(CheckFrame(bytes)).Decode();
    } catch (const SceneFormatError& e) {
        if (error != nullptr) *error = std::string(file_name) + ": " + e.what + ", at byte " + std::to_string(e.offset);
    } catch (const std::bad_alloc&) {
        // No offset here: std::bad_alloc does not carry one, unlike the failures that go through
        // OutOfMemory.
        if (error != nullptr) *error = std::string(file_name) + ": not enough memory to load the scene";
    }
    // Reached only after a failure; a document that was only partly read is not handed out.
    return nullptr;
}

} // namespace host
