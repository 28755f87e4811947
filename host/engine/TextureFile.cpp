#include "host/engine/TextureFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/platform/Paths.h"

namespace host::engine {

namespace {

// The most memory reserved up front for a texture, from the size the file system tells; a
// larger file (or one that grows meanwhile) is read all the same, the memory growing with it.
constexpr uintmax_t kReserveLimit = uintmax_t{1} << 30;

} // namespace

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
    // In pieces smaller than the stream's buffer, which then reads the file as it would byte by
    // byte (and fails as it would, on a folder), without a call per byte.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);
    if (!ec && size <= kReserveLimit) file.bytes.reserve(static_cast<size_t>(size));
    char piece[4096];
    for (std::streamsize n; (n = in.rdbuf()->sgetn(piece, sizeof piece)) > 0;)
        file.bytes.insert(file.bytes.end(), piece, piece + n);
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
