#include "host/io/TextureFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "host/platform/Paths.h"

namespace host::io {

namespace {

// A regular file's bytes, read straight into the array, sized from what the file system tells
// and one byte more, so that a file grown since shows and is read on to its end; false when it
// cannot be opened or read.
bool ReadRegularFile(const std::filesystem::path& path, size_t size, std::vector<unsigned char>& bytes)
{
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) return false;
    bytes.resize(size + 1);
    size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);
        const size_t n = std::fread(bytes.data() + done, 1, bytes.size() - done, file);
        done += n;
        if (n == 0) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    bytes.resize(done);
    return ok;
}

// What a texture that is no regular file (a pipe, a device) may give at most, as much as any
// other file a user hands the host: far beyond a picture piped in, and short of what a device
// without end (/dev/zero) would fill the memory with. A regular file is read whatever its size.
constexpr size_t kMaxStreamBytes = size_t{256} << 20;

// Anything else that opens as a file (a pipe), read through a stream to its end, in pieces
// smaller than the stream's buffer, up to kMaxStreamBytes; `endless` tells a stream that gave
// more.
bool ReadStream(const std::filesystem::path& path, std::vector<unsigned char>& bytes, bool* endless)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char piece[4096];
    for (std::streamsize n; (n = in.rdbuf()->sgetn(piece, sizeof piece)) > 0;) {
        if (bytes.size() + static_cast<size_t>(n) > kMaxStreamBytes) {
            *endless = true;
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return !in.bad();
}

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
    const std::filesystem::path native = PathFromUtf8(path);
    TextureFile file;
    file.path = path;
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec)) {
        *error = "cannot read the texture " + path + ": it is a folder, not a file";
        return std::nullopt;
    }
    const bool regular = std::filesystem::is_regular_file(native, ec);
    const uintmax_t size = regular ? std::filesystem::file_size(native, ec) : 0;
    bool endless = false;
    const bool read = regular && !ec && size < std::numeric_limits<size_t>::max() / 2
                          ? ReadRegularFile(native, static_cast<size_t>(size), file.bytes)
                          : ReadStream(native, file.bytes, &endless);
    if (!read) {
        *error = "cannot read the texture " + path;
        if (endless)
            *error += ": it is no regular file and gives more than " + std::to_string(kMaxStreamBytes >> 20) +
                      " MiB, more than any picture";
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

} // namespace host::io
