// Checks shared by the two leaf-shape targets: a shape that a reader gave is sound, and it
// reads back unchanged from Tolvo's JSON form.
#ifndef TOLVO_FUZZ_LEAFCHECK_H
#define TOLVO_FUZZ_LEAFCHECK_H

#include <cmath>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "host/io/JsonLeafReader.h"
#include "host/io/LeafShape.h"

namespace tolvo_fuzz {

inline bool Finite(const TvVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool SameVector(const TvVector& a, const TvVector& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// A result is an error or a shape, never both nor neither; a shape's polygons name its own
// points, its texture coordinates are one quad a polygon or none, and every number is finite.
inline void CheckLeafResult(const host::io::LeafReadResult& result, bool allow_empty)
{
    // Passes only when exactly one side holds: a shape with an empty error gives true != false, an
    // error with a message gives false != true. A shape with a message, or a failure without one,
    // makes both sides equal and stops the run.
    FUZZ_CHECK(result.ok() != !result.error().empty(), "a result that is not either a shape or an error");
    if (!result.ok()) return;
    const host::io::LeafShape& s = *result;
    // Signed and wider than an index, so a negative index is compared as negative and not
    // converted to a huge unsigned number.
    const auto n = static_cast<int64_t>(s.points.size());
    FUZZ_CHECK(allow_empty || !s.polygons.empty(), "a shape without polygons was accepted");
    for (const TvVector& p : s.points) FUZZ_CHECK(Finite(p), "a point that is not finite");
    for (const TvPolygon& q : s.polygons)
        for (const int32_t i : {q.a, q.b, q.c, q.d})
            FUZZ_CHECK(i >= 0 && i < n, "a polygon names point " + std::to_string(i) + " of " + std::to_string(n));
    FUZZ_CHECK(s.uvw.empty() || s.uvw.size() == s.polygons.size(), "texture coordinates for another number of polygons");
    for (const TvUVWQuad& u : s.uvw)
        FUZZ_CHECK(Finite(u.a) && Finite(u.b) && Finite(u.c) && Finite(u.d), "a texture coordinate that is not finite");

    auto object = host::io::MakeLeafObject(s);
    FUZZ_CHECK(object != nullptr, "no polygon object for a small shape");
    FUZZ_CHECK(object->points().size() == s.points.size() && object->polygons().size() == s.polygons.size(),
               "the polygon object has other counts than its shape");
    // Both sides must agree: a tag where the shape has texture coordinates, and no tag where it
    // has none.
    FUZZ_CHECK((object->FindTag(TV_TYPE_UVW_TAG) != nullptr) == !s.uvw.empty(), "the polygon object's UVW tag");
}

// Builds the document that CheckJsonRoundTrip writes out: a point becomes [x, y, z], a polygon its
// four indices, and a texture quad four such triples. The uvw key is left out when the shape has
// no coordinates.
inline nlohmann::ordered_json LeafJson(const host::io::LeafShape& s)
{
    using Json = nlohmann::ordered_json;
    auto triple = [](const TvVector& v) { return Json::array({v.x, v.y, v.z}); };
    Json points = Json::array(), polygons = Json::array();
    for (const TvVector& p : s.points) points.push_back(triple(p));
    for (const TvPolygon& q : s.polygons) polygons.push_back(Json::array({q.a, q.b, q.c, q.d}));
    Json out = {{"points", points}, {"polygons", polygons}};
    if (!s.uvw.empty()) {
        Json uvw = Json::array();
        for (const TvUVWQuad& u : s.uvw) uvw.push_back(Json::array({triple(u.a), triple(u.b), triple(u.c), triple(u.d)}));
        out["uvw"] = uvw;
    }
    return out;
}

// The shape written in Tolvo's JSON form reads back bit for bit.
inline void CheckJsonRoundTrip(const host::io::LeafShape& s)
{
    // The numbers must be finite, as CheckLeafResult makes sure: the JSON library writes NaN and
    // infinity as null, which would not read back as a number. Finite doubles are written with
    // enough digits to give the same bits again.
    const std::string text = LeafJson(s).dump();
    const std::string& path = InputFile(text, ".json");
    host::io::JsonLeafOptions options;
    // CheckLeafResult lets a shape without polygons through when its caller allows that, so this
    // read has to accept one too.
    options.allow_empty = true;
    const auto back = host::io::ReadJsonLeaf(path, options);
    FUZZ_CHECK(back.ok(), "the shape written as JSON is refused: " + back.error());
    const host::io::LeafShape& b = *back;
    // The counts come first because the loops below index the shape read back by the sizes of the
    // original.
    FUZZ_CHECK(b.points.size() == s.points.size() && b.polygons.size() == s.polygons.size() && b.uvw.size() == s.uvw.size(),
               "the shape written as JSON reads back with other counts");
    for (size_t i = 0; i < s.points.size(); ++i) FUZZ_CHECK(SameVector(b.points[i], s.points[i]), "a point changed");
    FUZZ_CHECK(SameBytes(b.polygons.data(), s.polygons.data(), s.polygons.size() * sizeof(TvPolygon)), "a polygon changed");
    for (size_t i = 0; i < s.uvw.size(); ++i)
        FUZZ_CHECK(SameVector(b.uvw[i].a, s.uvw[i].a) && SameVector(b.uvw[i].b, s.uvw[i].b) &&
                       SameVector(b.uvw[i].c, s.uvw[i].c) && SameVector(b.uvw[i].d, s.uvw[i].d),
                   "a texture coordinate changed");
}

} // namespace tolvo_fuzz

#endif
