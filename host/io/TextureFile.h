// An image file given as a texture: its bytes, and its kind told from the bytes (PNG or JPEG,
// the two kinds glTF takes).
#ifndef TOLVO_HOST_IO_TEXTUREFILE_H
#define TOLVO_HOST_IO_TEXTUREFILE_H

#include <optional>
#include <string>
#include <vector>

namespace host::io {

struct TextureFile {
    std::string path;      // as given (UTF-8)
    std::string mime_type; // image/png or image/jpeg
    std::string extension; // .png or .jpg
    std::vector<unsigned char> bytes;
};

// Nothing, with the reason, when the file cannot be read or is neither PNG nor JPEG.
std::optional<TextureFile> ReadTextureFile(const std::string& path, std::string* error);

// The kind of image the bytes begin like: "image/png", "image/jpeg" or empty.
std::string ImageMimeType(const std::vector<unsigned char>& bytes);

} // namespace host::io

#endif
