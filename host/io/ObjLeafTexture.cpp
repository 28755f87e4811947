/*
 * Follows an OBJ file to its material library and on to a picture's path: a scan of the text finds
 * the library, then the OBJ parser gets both texts from memory and the first face with a valid
 * material decides.
 */
#include "host/io/ObjLeafTexture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <tiny_obj_loader.h>

#include "host/platform/Paths.h"

namespace host::io {

namespace {

std::optional<std::string> ReadText(const std::filesystem::path& path)
{
    // Binary mode leaves line ends as they are, so Trimmed has to take off a \r.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start);
}

} // namespace

std::optional<std::string> ObjLeafTexture(const std::string& obj_path)
{
    const std::filesystem::path obj = PathFromUtf8(obj_path);
    const auto obj_text = ReadText(obj);
    if (!obj_text) return std::nullopt;
    std::istringstream lines(*obj_text);
    std::string line, library;
    while (std::getline(lines, line))
        if (line.rfind("mtllib", 0) == 0 && line.size() > 6 && (line[6] == ' ' || line[6] == '\t')) {
            // Skips the keyword and one blank: "mtllib leaf set.mtl\r" gives "leaf set.mtl", inner
            // blanks kept. Later mtllib lines are not looked at.
            library = Trimmed(line.substr(7));
            break;
        }
    if (library.empty()) return std::nullopt;
    const std::filesystem::path mtl = obj.parent_path() / PathFromUtf8(library);
    const auto mtl_text = ReadText(mtl);
    if (!mtl_text) return std::nullopt;

    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    if (!reader.ParseFromString(*obj_text, *mtl_text, config)) return std::nullopt;
    for (const auto& shape : reader.GetShapes())
        for (int id : shape.mesh.material_ids) {
            // A face without a material has the id -1 and is passed over.
            if (id < 0 || static_cast<size_t>(id) >= reader.GetMaterials().size()) continue;
            const std::string& name = reader.GetMaterials()[static_cast<size_t>(id)].diffuse_texname;
            // A valid material without a picture ends the search; later faces are not tried.
            if (name.empty()) return std::nullopt;
            // An absolute picture name replaces the library's folder instead of being joined to
            // it.
            return Utf8FromPath(mtl.parent_path() / PathFromUtf8(name));
        }
    return std::nullopt;
}

} // namespace host::io
