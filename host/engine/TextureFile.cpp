#include "host/engine/TextureFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/platform/Paths.h"

namespace host::engine {

std::string ImageMimeType(const std::vector<unsigned char>& b)
{
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= sizeof(png) && std::equal(std::begin(png), std::end(png), b.begin())) return "image/png";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "image/jpeg";
    return {};
}

std::optional<TextureFile> ReadTextureFile(const std::string& path, std::string* error)
{
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) {
        *error = "cannot read the texture " + path;
        return std::nullopt;
    }
    TextureFile file;
    file.path = path;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read the texture " + path;
        return std::nullopt;
    }
    file.mime_type = ImageMimeType(file.bytes);
    if (file.mime_type.empty()) {
        *error = path + " is no PNG or JPEG image, the kinds of texture glTF and most tools read";
        return std::nullopt;
    }
    file.extension = file.mime_type == "image/png" ? ".png" : ".jpg";
    return file;
}

} // namespace host::engine
