/*
 * Joins the scene codec to the disk: a save encodes the whole document in memory first, and a load
 * reads the whole file before decoding.
 */
#include "host/scene/SceneFile.h"

#include <vector>

#include "host/platform/FileBytes.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFormat.h"

namespace host {

bool SaveScene(const Document& document, const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // A document that cannot be encoded returns here, before the existing file is touched.
    if (!EncodeScene(document, bytes, &why)) {
        if (error != nullptr) *error = path + ": cannot be saved: " + why;
        return false;
    }
    return ReplaceFileBytes(path, bytes, error);
}

std::unique_ptr<Document> LoadScene(const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, scene_format::kMaxFileSize, bytes, error)) return nullptr;
    return DecodeScene(bytes, path, error);
}

} // namespace host
