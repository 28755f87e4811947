#include "OutputFormat.h"

#include <cctype>

#include "platform/Paths.h"

namespace tolvo_cli {

std::optional<OutputFormat> FormatOf(const std::string& path)
{
    std::string ext = host::Utf8FromPath(host::PathFromUtf8(path).extension());
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".glb") return OutputFormat::Glb;
    if (ext == ".gltf") return OutputFormat::Gltf;
    if (ext == ".obj") return OutputFormat::Obj;
    if (ext == ".json") return OutputFormat::Json;
    return std::nullopt;
}

} // namespace tolvo_cli
