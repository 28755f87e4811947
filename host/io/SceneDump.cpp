#include "host/io/SceneDump.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "host/io/JsonText.h"
#include "host/io/NumberText.h"
#include "host/io/Parallel.h"

namespace host::io {

namespace {

// The text of the dump, handed to the file a megabyte at a time when there is one, so that a
// large tree's dump never stands in memory whole.
struct Out {
    std::string s;
    std::ostream* stream = nullptr;
    Progress* progress = nullptr; // told of each polygon written

    Out& operator+=(std::string_view text)
    {
        s.append(text);
        return *this;
    }
    Out& operator+=(char c)
    {
        s += c;
        return *this;
    }
    void append(size_t n, char c) { s.append(n, c); }
    void Number(int64_t n) { AppendShortest(s, n); }
    // Between two elements of a long array.
    void MaybeFlush()
    {
        if (stream != nullptr && s.size() >= (1u << 20)) Flush();
    }
    void Flush()
    {
        if (stream != nullptr) stream->write(s.data(), static_cast<std::streamsize>(s.size()));
        s.clear();
    }
};

void Vector(std::string& out, const TvVector& v)
{
    out += '[';
    AppendJsonNumber(out, v.x);
    out += ", ";
    AppendJsonNumber(out, v.y);
    out += ", ";
    AppendJsonNumber(out, v.z);
    out += ']';
}

// Element i of an array of four-item arrays: "[a, b, c, d]", after ", " but for the first.
template <class T, class Append>
void FourOf(std::string& text, size_t i, const std::array<T, 4>& items, const Append& append)
{
    text += i == 0 ? "[" : ", [";
    for (size_t k = 0; k < 4; ++k) {
        if (k != 0) text += ", ";
        append(text, items[k]);
    }
    text += ']';
}

// The elements 0 to n - 1 of a long array, each appended by element(text, i) with what
// separates it from the one before, each told to `progress` once written. Large arrays are written in batches whose pieces are
// made on threads, each into its own text, and joined in order: the numbers' text is most of
// a dump's work.
template <class Element>
void Elements(Out& out, size_t n, Progress* progress, const Element& element)
{
    constexpr size_t kPiece = 1 << 14;
    constexpr size_t kThreads = 8;
    if (n < 2 * kPiece || out.stream == nullptr) {
        for (size_t i = 0; i < n; ++i) {
            element(out.s, i);
            out.MaybeFlush();
            Advance(progress);
        }
        return;
    }
    std::vector<std::string> pieces(kThreads);
    for (size_t batch = 0; batch < n; batch += kPiece * kThreads) {
        const size_t count = std::min(n - batch, kPiece * kThreads);
        const size_t used = (count + kPiece - 1) / kPiece;
        ForSlices(used, 1, kThreads, [&](size_t first, size_t last) {
            for (size_t p = first; p < last; ++p) {
                std::string& text = pieces[p];
                text.clear();
                const size_t end = std::min(batch + count, batch + (p + 1) * kPiece);
                for (size_t i = batch + p * kPiece; i < end; ++i) element(text, i);
            }
        });
        for (size_t p = 0; p < used; ++p) {
            out.s += pieces[p];
            out.MaybeFlush();
        }
        Advance(progress, count);
    }
}

void ValueText(Out& out, const Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, int32_t>) out.Number(v);
            else if constexpr (std::is_same_v<T, TvReal>) AppendJsonNumber(out.s, v);
            else if constexpr (std::is_same_v<T, TvVector>) Vector(out.s, v);
            else AppendJsonString(out.s, v);
        },
        value);
}

void Indent(Out& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void TagText(Out& out, const Tag& tag)
{
    out += "{\"type\": ";
    out.Number(tag.type());
    out += ", \"name\": ";
    AppendJsonString(out.s, tag.name());
    if (const auto* uvw = dynamic_cast<const UVWTag*>(&tag)) {
        out += ", \"uvw\": [";
        const auto quads = uvw->quads().span();
        Elements(out, quads.size(), nullptr, [quads](std::string& text, size_t i) {
            const TvUVWQuad& q = quads[i];
            FourOf(text, i, std::array<TvVector, 4>{q.a, q.b, q.c, q.d},
                   [](std::string& t, const TvVector& v) { Vector(t, v); });
        });
        out += ']';
    } else if (const auto* selection = dynamic_cast<const SelectionTag*>(&tag)) {
        out += ", \"selected\": [";
        bool first = true;
        for (const Select::Range& r : selection->select().ranges())
            for (int64_t i = r.first; i <= r.last; ++i) {
                if (!first) out += ", ";
                first = false;
                out.Number(i);
                out.MaybeFlush();
            }
        out += ']';
    } else if (const auto* phong = dynamic_cast<const PhongTag*>(&tag)) {
        out += ", \"angle_limit\": ";
        out += phong->angle_limit ? "true" : "false";
        out += ", \"angle\": ";
        AppendJsonNumber(out.s, phong->angle);
    }
    out += '}';
}

void ObjectText(Out& out, const Object& object, int depth)
{
    out += "{\n";
    Indent(out, depth + 1);
    out += "\"type\": ";
    out.Number(object.type());
    out += ",\n";
    Indent(out, depth + 1);
    out += "\"name\": ";
    AppendJsonString(out.s, object.name());
    out += ",\n";
    if (const auto* polygons = dynamic_cast<const PolygonObject*>(&object)) {
        Indent(out, depth + 1);
        out += "\"points\": [";
        const auto points = polygons->points().span();
        Elements(out, points.size(), nullptr, [points](std::string& text, size_t i) {
            if (i != 0) text += ", ";
            Vector(text, points[i]);
        });
        out += "],\n";
        Indent(out, depth + 1);
        out += "\"polygons\": [";
        const auto polys = polygons->polygons().span();
        Elements(out, polys.size(), out.progress, [polys](std::string& text, size_t i) {
            const TvPolygon& p = polys[i];
            FourOf(text, i, std::array<int32_t, 4>{p.a, p.b, p.c, p.d},
                   [](std::string& t, int32_t n) { AppendShortest(t, n); });
        });
        out += "],\n";
    }
    Indent(out, depth + 1);
    out += "\"tags\": [";
    for (size_t i = 0; i < object.tags().size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        Indent(out, depth + 2);
        TagText(out, *object.tags()[i]);
    }
    if (!object.tags().empty()) {
        out += '\n';
        Indent(out, depth + 1);
    }
    out += "],\n";
    Indent(out, depth + 1);
    out += "\"children\": [";
    for (size_t i = 0; i < object.children().size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        Indent(out, depth + 2);
        ObjectText(out, *object.children()[i], depth + 2);
    }
    if (!object.children().empty()) {
        out += '\n';
        Indent(out, depth + 1);
    }
    out += "]\n";
    Indent(out, depth);
    out += '}';
}

void DumpText(Out& out, const Container& container, const Object* result)
{
    out += "{\n  \"container\": {";
    bool first = true;
    for (const auto& [id, value] : container.values()) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += '"';
        out.Number(id);
        out += "\": ";
        ValueText(out, value);
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"result\": ";
    if (result == nullptr) out += "null";
    else ObjectText(out, *result, 1);
    out += "\n}\n";
}

} // namespace

std::string SceneDumpText(const Container& container, const Object* result, Progress* progress)
{
    Out out;
    out.progress = progress;
    DumpText(out, container, result);
    return std::move(out.s);
}

WriteResult WriteSceneDump(const Container& container, const Object* result, const SceneDumpOptions& options,
                           OutputFiles& files)
{
    std::string error;
    std::ostream* stream = files.Add(options.path, &error);
    if (stream == nullptr) return WriteResult::Failure(error);
    Out out;
    out.stream = stream;
    out.progress = options.progress;
    out.s.reserve((1u << 20) + 4096);
    DumpText(out, container, result);
    out.Flush();
    return WriteResult::Success();
}

} // namespace host::io
