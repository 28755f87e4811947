#include "SceneDump.h"

#include <type_traits>

#include "JsonText.h"

namespace host::io {

namespace {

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

void ValueText(std::string& out, const Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, int32_t>) out += std::to_string(v);
            else if constexpr (std::is_same_v<T, TvReal>) AppendJsonNumber(out, v);
            else if constexpr (std::is_same_v<T, TvVector>) Vector(out, v);
            else AppendJsonString(out, v);
        },
        value);
}

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void TagText(std::string& out, const Tag& tag)
{
    out += "{\"type\": " + std::to_string(tag.type()) + ", \"name\": ";
    AppendJsonString(out, tag.name());
    if (const auto* uvw = dynamic_cast<const UVWTag*>(&tag)) {
        out += ", \"uvw\": [";
        for (size_t i = 0; i < uvw->quads().size(); ++i) {
            const TvUVWQuad& q = uvw->quads()[i];
            out += i == 0 ? "[" : ", [";
            Vector(out, q.a);
            out += ", ";
            Vector(out, q.b);
            out += ", ";
            Vector(out, q.c);
            out += ", ";
            Vector(out, q.d);
            out += ']';
        }
        out += ']';
    } else if (const auto* selection = dynamic_cast<const SelectionTag*>(&tag)) {
        out += ", \"selected\": [";
        bool first = true;
        for (const Select::Range& r : selection->select().ranges())
            for (int64_t i = r.first; i <= r.last; ++i) {
                if (!first) out += ", ";
                first = false;
                out += std::to_string(i);
            }
        out += ']';
    } else if (const auto* phong = dynamic_cast<const PhongTag*>(&tag)) {
        out += ", \"angle_limit\": ";
        out += phong->angle_limit ? "true" : "false";
        out += ", \"angle\": ";
        AppendJsonNumber(out, phong->angle);
    }
    out += '}';
}

void ObjectText(std::string& out, const Object& object, int depth, Progress* progress)
{
    out += "{\n";
    Indent(out, depth + 1);
    out += "\"type\": " + std::to_string(object.type()) + ",\n";
    Indent(out, depth + 1);
    out += "\"name\": ";
    AppendJsonString(out, object.name());
    out += ",\n";
    if (const auto* polygons = dynamic_cast<const PolygonObject*>(&object)) {
        Indent(out, depth + 1);
        out += "\"points\": [";
        for (size_t i = 0; i < polygons->points().size(); ++i) {
            if (i != 0) out += ", ";
            Vector(out, polygons->points()[i]);
        }
        out += "],\n";
        Indent(out, depth + 1);
        out += "\"polygons\": [";
        for (size_t i = 0; i < polygons->polygons().size(); ++i) {
            Advance(progress);
            const TvPolygon& p = polygons->polygons()[i];
            if (i != 0) out += ", ";
            out += '[' + std::to_string(p.a) + ", " + std::to_string(p.b) + ", " + std::to_string(p.c) + ", " +
                   std::to_string(p.d) + ']';
        }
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
        ObjectText(out, *object.children()[i], depth + 2, progress);
    }
    if (!object.children().empty()) {
        out += '\n';
        Indent(out, depth + 1);
    }
    out += "]\n";
    Indent(out, depth);
    out += '}';
}

} // namespace

std::string SceneDumpText(const Container& container, const Object* result, Progress* progress)
{
    std::string out = "{\n  \"container\": {";
    bool first = true;
    for (const auto& [id, value] : container.values()) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += '"' + std::to_string(id) + "\": ";
        ValueText(out, value);
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"result\": ";
    if (result == nullptr) out += "null";
    else ObjectText(out, *result, 1, progress);
    out += "\n}\n";
    return out;
}

WriteResult WriteSceneDump(const Container& container, const Object* result, const SceneDumpOptions& options,
                           OutputFiles& files)
{
    std::string error;
    std::ostream* out = files.Add(options.path, &error);
    if (out == nullptr) return WriteResult::Failure(error);
    *out << SceneDumpText(container, result, options.progress);
    return WriteResult::Success();
}

} // namespace host::io
