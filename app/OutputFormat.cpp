/*
 * Tells an output format from the path's extension alone.
 */
#include "app/OutputFormat.h"

#include <cctype>

#include "host/platform/Paths.h"
#include "host/model/Text.h"

namespace tolvo_cli {

std::optional<OutputFormat> FormatOf(const std::string& path)
{
    // Only the last extension counts: "a.obj.glb" gives Glb, while a file named just ".glb" has no
    // extension and gives nullopt.
    const std::string ext = host::AsciiLower(host::Utf8FromPath(host::PathFromUtf8(path).extension()));
    if (ext == ".glb") return OutputFormat::Glb;
    if (ext == ".gltf") return OutputFormat::Gltf;
    if (ext == ".obj") return OutputFormat::Obj;
    if (ext == ".json") return OutputFormat::Json;
    return std::nullopt;
}

} // namespace tolvo_cli
