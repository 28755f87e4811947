/*
 * Turns a JSON document into a LeafShape, refusing anything that does not fit the expected form
 * before it is stored. ReadJsonLeaf loads the text, has it parsed and hands the document to Parse,
 * which goes through points, then polygons, then texture coordinates; polygons are checked against
 * the points already read, and texture coordinates against the polygon list. The helpers report a
 * problem by throwing a Failure that carries the path to the bad value. ReadJsonLeaf catches it
 * and searches the text again for the line, so the text has to outlive the parsing.
 */
#include "host/io/JsonLeafReader.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "host/io/JsonFile.h"

namespace host::io {

namespace {

using Json = nlohmann::ordered_json;

// What is wrong, and the path to the value it is wrong about (empty: the whole document).
struct Failure {
    Failure(std::string w, std::vector<JsonStep> a = {}) : what(std::move(w)), at(std::move(a)) {}
    std::string what;
    // Steps from the root: {"polygons", 3, 1} leads to the second index of the fourth polygon.
    std::vector<JsonStep> at;
};

std::string Where(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Takes the path by value, so the caller's own path stays as it was and can be extended again for
// the next component.
std::vector<JsonStep> Then(std::vector<JsonStep> path, JsonStep step)
{
    path.push_back(std::move(step));
    return path;
}

TvReal Coordinate(const Json& value, const std::string& where, const std::vector<JsonStep>& at)
{
    if (!value.is_number()) throw Failure{where + " must be a number", at};
    const double d = value.get<double>();
    // The exported files hold floats: a number beyond their range would become infinite there.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) throw Failure{where + " is too large (a float reaches about ±3.4e38)", at};
    return static_cast<TvReal>(d);
}

// With w_optional two components are enough and the third becomes 0: [0.5, 1] gives (0.5, 1, 0).
// Without it exactly three are required.
TvVector Triple(const Json& value, const std::string& where, const std::vector<JsonStep>& at, bool w_optional)
{
    if (!value.is_array() || value.size() < (w_optional ? 2u : 3u) || value.size() > 3)
        throw Failure{where + (w_optional ? " must be [u, v] or [u, v, w]" : " must be [x, y, z]"), at};
    const TvReal z = value.size() == 3 ? Coordinate(value[2], where + "[2]", Then(at, size_t{2})) : 0;
    return TvVector{Coordinate(value[0], where + "[0]", Then(at, size_t{0})),
                    Coordinate(value[1], where + "[1]", Then(at, size_t{1})), z};
}

LeafShape Parse(const Json& root, const JsonLeafOptions& options)
{
    if (!root.is_object()) throw Failure{"a leaf shape is an object with \"points\", \"polygons\" and, if it likes, \"uvw\""};
    // An unknown key is an error, so that a misspelt "uvw" is reported and does not silently cost
    // the shape its texture coordinates.
    for (const auto& [key, value] : root.items())
        if (key != "points" && key != "polygons" && key != "uvw")
            throw Failure{"unknown key \"" + key + "\" (a leaf shape has \"points\", \"polygons\" and \"uvw\")"};
    if (!root.contains("points") || !root["points"].is_array()) throw Failure{"\"points\" must be an array of [x, y, z]"};
    if (!root.contains("polygons") || !root["polygons"].is_array())
        throw Failure{"\"polygons\" must be an array of [a, b, c, d] point indices"};

    LeafShape shape;
    const Json& points = root["points"];
    // Polygons hold their indices as int32_t; this bound lets every index that passes the range
    // check below fit one.
    if (points.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw Failure{"too many points"};
    for (size_t i = 0; i < points.size(); ++i)
        shape.points.push_back(Triple(points[i], Where("points", i), {std::string("points"), i}, false));

    const Json& polygons = root["polygons"];
    for (size_t i = 0; i < polygons.size(); ++i) {
        const Json& p = polygons[i];
        const std::string where = Where("polygons", i);
        const std::vector<JsonStep> at{std::string("polygons"), i};
        if (!p.is_array() || p.size() < 3 || p.size() > 4) throw Failure{where + " must list 3 or 4 point indices", at};
        int32_t corner[4];
        for (size_t k = 0; k < p.size(); ++k) {
            // A number written with a fraction is refused even when it is whole, such as 2.0.
            if (!p[k].is_number_integer()) throw Failure{where + " must list whole point indices", Then(at, k)};
            // Compared in 64 bits before it is narrowed: 4294967296 cast first would pass as point
            // 0.
            const int64_t index = p[k].get<int64_t>();
            if (index < 0 || index >= static_cast<int64_t>(shape.points.size()))
                throw Failure{where + " names point " + std::to_string(index) + ", but the shape has " +
                                  std::to_string(shape.points.size()) + " points (counted from 0)",
                              Then(at, k)};
            corner[k] = static_cast<int32_t>(index);
        }
        // [0, 1, 2] is stored as 0, 1, 2, 2.
        if (p.size() == 3) corner[3] = corner[2];
        shape.polygons.push_back(TvPolygon{corner[0], corner[1], corner[2], corner[3]});
    }

    if (root.contains("uvw")) {
        const Json& uvw = root["uvw"];
        if (!uvw.is_array() || uvw.size() != polygons.size())
            throw Failure{"\"uvw\" must hold one entry per polygon (" + std::to_string(polygons.size()) + ")",
                          {std::string("uvw")}};
        for (size_t i = 0; i < uvw.size(); ++i) {
            const Json& q = uvw[i];
            const std::string where = Where("uvw", i);
            const std::vector<JsonStep> at{std::string("uvw"), i};
            // Taken from the JSON, because the stored polygon has four indices even for a
            // triangle. A triangle's entry may give three or four corners, a quad's must give
            // four.
            const size_t corners = polygons[i].size();
            if (!q.is_array() || q.size() < corners || q.size() > 4)
                throw Failure{where + " must give the " + std::to_string(corners) + " corners of polygon " + std::to_string(i) +
                                  " as [u, v, w]",
                              at};
            TvVector c[4];
            for (size_t k = 0; k < q.size(); ++k) c[k] = Triple(q[k], where + "[" + std::to_string(k) + "]", Then(at, k), true);
            if (q.size() == 3) c[3] = c[2];
            shape.uvw.push_back(TvUVWQuad{c[0], c[1], c[2], c[3]});
        }
    }
    // Checked last, so that a malformed file gets its more specific message first.
    if (shape.polygons.empty() && !options.allow_empty) throw Failure{"the shape has no polygons; a leaf needs at least one"};
    return shape;
}

} // namespace

LeafReadResult ReadJsonLeaf(const std::string& path, const JsonLeafOptions& options)
{
    std::string error;
    const auto text = ReadTextFile(path, &error);
    if (!text) return LeafReadResult::Failure(error);
    auto json = ParseJsonText(*text, path, &error);
    if (!json) return LeafReadResult::Failure(error);
    // Declared after the document, so it empties it before the document's own destructor runs, on
    // every way out.
    const JsonRelease release(json);
    try {
        return Parse(*json, options);
    } catch (const Failure& f) {
        // The line is found only now: the document keeps no positions.
        return LeafReadResult::Failure(path + (f.at.empty() ? std::string() : ":" + std::to_string(JsonLineOf(*text, f.at))) +
                                       ": " + f.what);
    }
}

} // namespace host::io
