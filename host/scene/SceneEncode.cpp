// Writing a document as the bytes of a scene file.
#include <new>
#include <type_traits>
#include <variant>

#include "host/scene/ByteWriter.h"
#include "host/scene/Crc32.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFormat.h"
#include "host/model/HyperFile.h"
#include "host/model/PluginObject.h"
#include "host/model/Text.h"

namespace host {
namespace {

using namespace scene_format;

// Why the document cannot be written.
struct Refusal {
    // The complete message, which EncodeScene passes on unchanged. It has neither file name nor
    // offset, unlike the decoder's.
    std::string what;
};

std::string Describe(const Object& object)
{
    return "object '" + object.name() + "' (type " + std::to_string(object.type()) + ")";
}

// Builds the whole file in memory, in the order Decoder reads it, and throws a Refusal at the
// first thing that cannot be kept. The totals are not reset and Take empties the writer, so an
// Encoder serves for one document. Its limits are the same constants that Decoder tests; changing
// a rule on one side only would produce files that do not load.
class Encoder {
public:
    std::vector<uint8_t> Encode(const Document& document)
    {
        for (uint8_t b : kMagic) w_.U8(b);
        w_.U32(kFormatVersion);
        // The edition this host is built as; CheckFrame compares it with the edition of the host
        // that reads the file.
        w_.U32(TOLVO_EDITION);
        w_.U64(0); // the content's length, known at the end
        // A count above kMaxNodes does not get out: CountNode throws while the objects are
        // written.
        w_.U32(static_cast<uint32_t>(document.objects().size()));
        for (const auto& object : document.objects()) WriteObject(*object, 0);
        // Measured before the checksum is appended, so it counts neither header nor trailer.
        const uint64_t length = w_.size() - kHeaderSize;
        // Must come before the checksum, which covers the header and so the length in it.
        w_.PatchU64(kLengthOffset, length);
        // The trailer is not written yet and has to be added to the size.
        if (w_.size() + kTrailerSize > kMaxFileSize)
            throw Refusal{"the scene would take " + std::to_string(w_.size() + kTrailerSize) +
                          " bytes, more than a scene file may hold (" + std::to_string(kMaxFileSize) + ")"};
        // The sum is taken over all bytes so far, before U32 appends to them, which is the range
        // CheckFrame sums up.
        w_.U32(Crc32(w_.bytes()));
        return w_.Take();
    }

private:
    // Applies the size limit and the UTF-8 rule of ByteReader::Text in advance, so a text that
    // could not be read back stops the save. `what` names the text in the message.
    void Text(const std::string& text, const std::string& what)
    {
        if (text.size() > kMaxTextSize)
            throw Refusal{what + " is " + std::to_string(text.size()) + " bytes long, more than a scene file keeps (" +
                          std::to_string(kMaxTextSize) + ")"};
        if (!IsUtf8(text)) throw Refusal{what + " is not UTF-8 text"};
        w_.Text(text);
    }

    void Vector(const TvVector& v)
    {
        w_.Real(v.x);
        w_.Real(v.y);
        w_.Real(v.z);
    }

    // Counts objects and tags together, as the decoder does; `who` tells where the limit was
    // passed.
    void CountNode(const std::string& who)
    {
        if (++nodes_ > kMaxNodes)
            throw Refusal{"the scene holds more than " + std::to_string(kMaxNodes) + " objects and tags (at " + who + ")"};
    }

    void WriteContainer(const Container& container, const std::string& who)
    {
        // Added and tested before the entries are written, so an oversized container is refused
        // before it fills memory.
        values_ += container.values().size();
        if (values_ > kMaxValues)
            throw Refusal{"the scene holds more than " + std::to_string(kMaxValues) + " parameter values (at " + who + ")"};
        w_.U32(static_cast<uint32_t>(container.values().size()));
        // The decoder refuses IDs that do not rise strictly, so values() has to yield them in that
        // order.
        for (const auto& entry : container.values()) {
            // Not a structured binding: clang before 16 lets no lambda capture one.
            const int32_t id = entry.first;
            const Value& value = entry.second;
            w_.I32(id);
            // The type byte goes ahead of each value, as it alone tells the decoder how many bytes
            // to read and as what.
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, bool>) {
                        w_.U8(kBool);
                        w_.U8(v ? 1 : 0);
                    } else if constexpr (std::is_same_v<T, int32_t>) {
                        w_.U8(kLong);
                        w_.I32(v);
                    } else if constexpr (std::is_same_v<T, TvReal>) {
                        w_.U8(kReal);
                        // Reals are stored as eight-byte doubles, whatever the width of TvReal.
                        w_.Real(v);
                    } else if constexpr (std::is_same_v<T, TvVector>) {
                        w_.U8(kVector);
                        Vector(v);
                    } else {
                        // Another alternative added to Value fails to compile here until it gets a
                        // branch of its own, and does not end up written as a string.
                        static_assert(std::is_same_v<T, std::string>);
                        w_.U8(kString);
                        Text(v, "parameter " + std::to_string(id) + " of " + who);
                    }
                },
                value);
        }
    }

    void WriteTag(const Tag& tag, const std::string& owner)
    {
        // Ends with the owner's description, so a message leads to the right tag even where
        // several share a name.
        const std::string who = "tag '" + tag.name() + "' (type " + std::to_string(tag.type()) + ") of " + owner;
        CountNode(who);
        w_.I32(tag.type());
        Text(tag.name(), "the name of " + who);
        WriteContainer(tag.container(), who);
        switch (tag.type()) {
        case TV_TYPE_UVW_TAG: {
            // The type number alone does not prove the class. The pointer cast gives null on a
            // mismatch, which becomes a refusal.
            const auto* uvw = dynamic_cast<const UVWTag*>(&tag);
            if (uvw == nullptr) throw Refusal{who + " is no UVW tag"};
            w_.U32(static_cast<uint32_t>(uvw->quads().size()));
            for (const TvUVWQuad& q : uvw->quads().span()) {
                Vector(q.a);
                Vector(q.b);
                Vector(q.c);
                Vector(q.d);
            }
            break;
        }
        case TV_TYPE_POLYGON_SELECTION_TAG: {
            const auto* selection = dynamic_cast<const SelectionTag*>(&tag);
            if (selection == nullptr) throw Refusal{who + " is no selection tag"};
            const auto& ranges = selection->select().ranges();
            w_.U32(static_cast<uint32_t>(ranges.size()));
            for (const Select::Range& r : ranges) {
                w_.I32(r.first);
                w_.I32(r.last);
            }
            break;
        }
        case TV_TYPE_PHONG_TAG: {
            const auto* phong = dynamic_cast<const PhongTag*>(&tag);
            if (phong == nullptr) throw Refusal{who + " is no phong tag"};
            w_.U8(phong->on ? 1 : 0);
            w_.U8(phong->angle_limit ? 1 : 0);
            w_.Real(phong->angle);
            break;
        }
        // Refuses the whole save, so a tag is not lost without notice.
        default: throw Refusal{who + " is of a kind that scene files do not keep"};
        }
    }

    void WriteObject(Object& object, int depth)
    {
        const std::string who = Describe(object);
        // The same bound as in ReadObject, counted from 0 at the top, so a scene that is written
        // is not too deep to be read.
        if (depth > kMaxDepth)
            throw Refusal{who + " lies more than " + std::to_string(kMaxDepth) + " levels below the top of the scene"};
        CountNode(who);
        // Null unless the object belongs to a plug-in; this pointer decides the kind byte and
        // whether a plug-in block follows.
        const RegisteredObject* type = object.plugin();
        if (type == nullptr && object.type() != TV_TYPE_NULL_OBJECT && object.type() != TV_TYPE_POLYGON_OBJECT)
            throw Refusal{who + " is neither a host object nor one of a registered plug-in type"};
        w_.I32(object.type());
        w_.U8(type != nullptr ? kPluginObject : kHostObject);
        Text(object.name(), "the name of " + who);
        WriteContainer(object.container(), who);

        if (type != nullptr) {
            // The decoder uses this name only in its messages, to tell the user which type is not
            // there; it finds the type by number.
            Text(type->name, "the type name of " + who);
            // Stored with the data because the decoder hands it to CallRead.
            w_.I32(type->disk_level);
            // A buffer of its own, because the length has to be written ahead of the data and is
            // known only when the plug-in is done.
            HyperFile data;
            if (!CallWrite(object, data)) throw Refusal{"the plug-in could not write the data of " + who};
            if (data.bytes().size() > kMaxPluginDataSize)
                throw Refusal{"the plug-in wrote " + std::to_string(data.bytes().size()) + " bytes for " + who +
                              ", more than a scene file keeps (" + std::to_string(kMaxPluginDataSize) + ")"};
            w_.U32(static_cast<uint32_t>(data.bytes().size()));
            w_.Bytes(data.bytes());
        }

        // Depends on the type and not on the kind, as in ReadObject: a plug-in object of this type
        // has its own data and then geometry.
        if (object.type() == TV_TYPE_POLYGON_OBJECT) {
            const auto* mesh = dynamic_cast<const PolygonObject*>(&object);
            if (mesh == nullptr) throw Refusal{who + " is no polygon object"};
            w_.U32(static_cast<uint32_t>(mesh->points().size()));
            for (const TvVector& p : mesh->points().span()) Vector(p);
            w_.U32(static_cast<uint32_t>(mesh->polygons().size()));
            for (const TvPolygon& p : mesh->polygons().span()) {
                w_.I32(p.a);
                w_.I32(p.b);
                w_.I32(p.c);
                w_.I32(p.d);
            }
        }

        // Written even when zero, since the decoder reads both counts for each object.
        w_.U32(static_cast<uint32_t>(object.tags().size()));
        for (const auto& tag : object.tags()) WriteTag(*tag, who);
        w_.U32(static_cast<uint32_t>(object.children().size()));
        for (const auto& child : object.children()) WriteObject(*child, depth + 1);
    }

    ByteWriter w_;
    // Running totals over the whole document, compared with kMaxNodes and kMaxValues.
    uint64_t nodes_ = 0;
    uint64_t values_ = 0;
};

} // namespace

bool EncodeScene(const Document& document, std::vector<uint8_t>& bytes, std::string* error)
{
    try {
        // Assigned only once Encode has succeeded, so after a refusal the caller's `bytes` are as
        // they were.
        bytes = Encoder().Encode(document);
        return true;
    } catch (const Refusal& refusal) {
        if (error != nullptr) *error = refusal.what;
    } catch (const std::bad_alloc&) {
        if (error != nullptr) *error = "not enough memory to write the scene";
    }
    return false;
}

} // namespace host
