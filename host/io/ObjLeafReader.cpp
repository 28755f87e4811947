#include "host/io/ObjLeafReader.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <tiny_obj_loader.h>

#include "host/io/Handedness.h"
#include "host/io/JsonFile.h"

namespace host::io {

namespace {

constexpr size_t kMaxFaceCorners = 255;

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Why `word` is no coordinate, or nothing. The exported files hold floats: a number beyond
// their range would become infinite there.
std::optional<std::string> NoNumber(std::string_view word)
{
    const std::string shown(word.substr(0, 40));
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return "'" + shown + "' is beyond the range of a float (about ±3.4e38), which the exported files hold";
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return "'" + shown + "' is not a finite number";
    return std::nullopt;
}

bool ParseIndex(std::string_view word, int64_t& out)
{
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && out != 0;
}

// Checks the statements the shape is read from, line by line, before the OBJ library reads
// them: it takes a malformed number for 0 and drops short faces with no more than a warning.
class StatementCheck {
public:
    explicit StatementCheck(std::string path) : path_(std::move(path)) {}

    bool Run(std::string_view text, std::string* error)
    {
        size_t line_no = 0;
        for (size_t i = 0; i <= text.size();) {
            // Lines end at \n, \r\n or a lone \r, as the OBJ library has them.
            size_t end = i;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            std::string_view line = text.substr(i, end - i);
            const size_t line_start = i;
            ++line_no;
            if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            i = end + 1;
            const size_t line_length = line.size();
            if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            const auto words = Words(line);
            if (!words.empty() && words[0] == "vw") ignored_.push_back({line_start, line_length});
            if (!Line(words, line_no, error)) return false;
            if (end >= text.size()) break;
        }
        for (const Pending& p : pending_) {
            if (p.normal > normals_)
                return Fail(p.line,
                            "the face names normal " + std::to_string(p.normal) + ", but the file has " +
                                std::to_string(normals_),
                            error);
            if (p.vertex > vertices_)
                return Fail(p.line,
                            "the face names vertex " + std::to_string(p.vertex) + ", but the file has " +
                                std::to_string(vertices_),
                            error);
            if (p.texcoord > texcoords_)
                return Fail(p.line,
                            "the face names texture coordinate " + std::to_string(p.texcoord) + ", but the file has " +
                                std::to_string(texcoords_),
                            error);
        }
        return true;
    }

    struct Face {
        size_t line;
        size_t corners;
    };
    // Every face statement, in the file's order.
    const std::vector<Face>& faces() const { return faces_; }

    // The lines the OBJ library is not to see, as offset and length in the text: its vertex
    // weights (vw), which a leaf shape has no use for and which the library reads without a
    // check (a joint number beyond the range of an int is undefined behaviour there).
    struct Span {
        size_t at, length;
    };
    const std::vector<Span>& ignored() const { return ignored_; }

private:
    struct Pending {
        size_t line;
        int64_t vertex, texcoord, normal; // the highest positive indices of the face
    };

    bool Fail(size_t line, const std::string& what, std::string* error)
    {
        *error = path_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool Line(const std::vector<std::string_view>& w, size_t line, std::string* error)
    {
        if (w.empty()) return true;
        if (w[0] == "v") {
            const size_t n = w.size() - 1;
            if (n != 3 && n != 4 && n != 6) return Fail(line, "a vertex takes three coordinates: v x y z", error);
            for (size_t k = 1; k < w.size(); ++k)
                if (const auto why = NoNumber(w[k])) return Fail(line, *why, error);
            ++vertices_;
        } else if (w[0] == "vt") {
            const size_t n = w.size() - 1;
            if (n < 1 || n > 3) return Fail(line, "a texture coordinate takes one to three numbers: vt u v", error);
            for (size_t k = 1; k < w.size(); ++k)
                if (const auto why = NoNumber(w[k])) return Fail(line, *why, error);
            ++texcoords_;
        } else if (w[0] == "vn") {
            ++normals_;
        } else if (w[0] == "f") {
            const size_t n = w.size() - 1;
            if (n < 3) return Fail(line, "a face needs at least 3 vertices", error);
            // The OBJ library counts a face's corners in a byte.
            if (n > kMaxFaceCorners)
                return Fail(line,
                            "a face of " + std::to_string(n) + " corners; a leaf shape's faces take at most " +
                                std::to_string(kMaxFaceCorners) + " (split it into smaller faces)",
                            error);
            Pending p{line, 0, 0, 0};
            for (size_t k = 1; k < w.size(); ++k) {
                if (!Corner(w[k], p))
                    return Fail(line,
                                "'" + std::string(w[k].substr(0, 40)) +
                                    "' is no face vertex (v, v/vt, v//vn or v/vt/vn, numbered from 1)",
                                error);
            }
            if (p.vertex < 0 || p.texcoord < 0 || p.normal < 0)
                return Fail(line, "the face names an element before the first one", error);
            pending_.push_back(p);
            faces_.push_back({line, n});
        }
        return true;
    }

    // One corner of a face; checks relative (negative) indices against what came before.
    bool Corner(std::string_view word, Pending& p)
    {
        std::string_view parts[3];
        size_t count = 0;
        size_t start = 0;
        for (size_t i = 0; i <= word.size(); ++i) {
            if (i == word.size() || word[i] == '/') {
                if (count == 3) return false;
                parts[count++] = word.substr(start, i - start);
                start = i + 1;
            }
        }
        // A relative index counts back from the last element read; it is compared, never
        // negated (the most negative one has no positive counterpart).
        const auto take = [](std::string_view part, int64_t seen, int64_t& highest) {
            int64_t i = 0;
            if (!ParseIndex(part, i)) return false;
            if (i < 0 && i < -seen) highest = -1;
            else if (i > 0 && highest >= 0) highest = std::max(highest, i);
            return true;
        };
        if (!take(parts[0], vertices_, p.vertex)) return false;
        if (count >= 2 && !parts[1].empty() && !take(parts[1], texcoords_, p.texcoord)) return false;
        if (count == 3 && !take(parts[2], normals_, p.normal)) return false;
        if (count == 2 && parts[1].empty()) return false; // "1/" names nothing
        return true;
    }

    std::string path_;
    int64_t vertices_ = 0, texcoords_ = 0, normals_ = 0;
    std::vector<Pending> pending_;
    std::vector<Face> faces_;
    std::vector<Span> ignored_;
};

// The shape's points, in the host's coordinates and units; the reason where one is beyond a
// float.
Result<std::vector<TvVector>> PointsOf(const tinyobj::attrib_t& attrib, const std::string& path, double scale)
{
    std::vector<TvVector> points;
    const size_t n_points = attrib.vertices.size() / 3;
    points.reserve(n_points);
    for (size_t i = 0; i < n_points; ++i) {
        const Vec3 p{static_cast<double>(attrib.vertices[3 * i]), static_cast<double>(attrib.vertices[3 * i + 1]),
                     static_cast<double>(attrib.vertices[3 * i + 2])};
        const TvVector host = FromRightHanded({p[0] * scale, p[1] * scale, p[2] * scale});
        if (!std::isfinite(host.x) || !std::isfinite(host.y) || !std::isfinite(host.z))
            return Result<std::vector<TvVector>>::Failure(path + ": vertex " + std::to_string(i + 1) + " is too large");
        points.push_back(host);
    }
    return points;
}

// The faces of the file made the shape's polygons, each face as the statement check saw it.
class FaceReader {
public:
    FaceReader(const tinyobj::attrib_t& attrib, const std::string& path, LeafShape& shape)
        : attrib_(attrib), path_(path), shape_(shape)
    {}

    // The face of `n` corners at `offset` of the shape's indices, from line `line`.
    Result<void> Add(const tinyobj::shape_t& s, size_t offset, unsigned int n, size_t line)
    {
        corner_.assign(n, 0);
        corner_uv_.assign(n, TvVector{0, 0, 0});
        corner_point_.assign(n, TvVector{0, 0, 0});
        for (size_t k = 0; k < n; ++k) {
            const tinyobj::index_t& index = s.mesh.indices[offset + k];
            if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) >= shape_.points.size())
                return Result<void>::Failure(At(line) + "the face names a vertex the file does not have");
            corner_[k] = index.vertex_index;
            corner_point_[k] = shape_.points[static_cast<size_t>(index.vertex_index)];
            if (index.texcoord_index >= 0) {
                any_uv_ = true;
                const auto ti = static_cast<size_t>(index.texcoord_index);
                if (ti >= attrib_.texcoords.size() / 2)
                    return Result<void>::Failure(At(line) + "the face names a texture coordinate the file does not have");
                // OBJ's v grows upward from the bottom of the image; the host's downward.
                corner_uv_[k] = TvVector{static_cast<TvReal>(attrib_.texcoords[2 * ti]),
                                         static_cast<TvReal>(1.0 - static_cast<double>(attrib_.texcoords[2 * ti + 1])), 0};
            }
        }
        if (n == 3) AddPolygon({0, 1, 2});
        else if (n == 4) AddPolygon({0, 1, 2, 3});
        else {
            // The host's polygons have four corners at most: a larger face becomes triangles.
            std::string why;
            if (!TriangulateFace(corner_point_, triangles_, &why))
                return Result<void>::Failure(At(line) + "a face of " + std::to_string(n) +
                                             " corners cannot be split into triangles: " + why);
            for (const auto& t : triangles_) AddPolygon({t[0], t[1], t[2]});
        }
        return Result<void>::Success();
    }

    // The texture coordinates into the shape, where any face has them.
    void Finish()
    {
        if (any_uv_)
            for (const auto& q : uv_) shape_.uvw.push_back(TvUVWQuad{q[0], q[1], q[2], q[3]});
    }

    std::string At(size_t line) const { return path_ + ":" + std::to_string(line) + ": "; }

private:
    // One polygon of the shape from corners k of the face (three or four of them).
    void AddPolygon(std::initializer_list<size_t> ks)
    {
        int32_t c[4];
        std::array<TvVector, 4> t{};
        size_t j = 0;
        for (const size_t k : ks) {
            c[j] = corner_[k];
            t[j] = corner_uv_[k];
            ++j;
        }
        if (j == 3) {
            c[3] = c[2];
            t[3] = t[2];
        }
        const TvPolygon polygon{c[0], c[1], c[2], c[3]};
        // Back into the host's sense of rotation: the exporter reversed the corners.
        const std::array<int, 4> order = ReversedCorners(polygon);
        shape_.polygons.push_back(Reversed(polygon));
        uv_.push_back({t[static_cast<size_t>(order[0])], t[static_cast<size_t>(order[1])], t[static_cast<size_t>(order[2])],
                       t[static_cast<size_t>(order[3])]});
    }

    const tinyobj::attrib_t& attrib_;
    const std::string& path_;
    LeafShape& shape_;
    bool any_uv_ = false;
    std::vector<std::array<TvVector, 4>> uv_;
    std::vector<int32_t> corner_;
    std::vector<TvVector> corner_uv_, corner_point_;
    std::vector<std::array<size_t, 3>> triangles_;
};

} // namespace

LeafReadResult ReadObjLeaf(const std::string& path, const ObjLeafOptions& options)
{
    std::string error;
    auto text = ReadTextFile(path, &error);
    if (!text) return LeafReadResult::Failure(error);
    StatementCheck check(path);
    if (!check.Run(*text, &error)) return LeafReadResult::Failure(error);
    // Blanked in place, so that every other line keeps its number.
    for (const auto& span : check.ignored()) std::fill_n(text->begin() + static_cast<std::ptrdiff_t>(span.at), span.length, ' ');

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // Materials play no part in a leaf shape: the library gets none to read.
    if (!reader.ParseFromString(*text, "", config)) {
        error = path + ": " + reader.Error();
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return LeafReadResult::Failure(error);
    }

    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    LeafShape shape;
    Result<std::vector<TvVector>> points = PointsOf(attrib, path, options.scale);
    if (!points) return LeafReadResult::Failure(points.error());
    shape.points = std::move(*points);
    const std::vector<StatementCheck::Face>& lines = check.faces();
    size_t face = 0;
    FaceReader faces(attrib, path, shape);
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        size_t offset = 0;
        for (const unsigned int n : s.mesh.num_face_vertices) {
            // The statement check and the library must see the same faces, or lines would be
            // blamed wrongly; they differ where the library reads a line otherwise: to it a '#'
            // inside a word starts no comment, and "3#" is 3, so "f 1 2 3# 4 5" has five corners.
            if (face >= lines.size() || lines[face].corners != n)
                return LeafReadResult::Failure(
                    (face < lines.size() ? faces.At(lines[face].line) : path + ": ") +
                    "the face reads differently to OBJ readers (a '#' inside a word?): put a blank before a comment");
            if (const Result<void> added = faces.Add(s, offset, n, lines[face++].line); !added)
                return LeafReadResult::Failure(added.error());
            offset += n;
        }
    }
    faces.Finish();
    if (shape.polygons.empty() && !options.allow_empty)
        return LeafReadResult::Failure(path + ": the file has no faces; a leaf shape needs at least one");
    return shape;
}

} // namespace host::io
