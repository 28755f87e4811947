// The kinds of file `tolvo grow` writes, told by the output's extension.
#ifndef TOLVO_APP_OUTPUTFORMAT_H
#define TOLVO_APP_OUTPUTFORMAT_H

#include <optional>
#include <string>

#include "host/export/TreeExport.h"

namespace tolvo_cli {

using OutputFormat = host::exporter::Format;

// .glb, .gltf, .obj or .json, without regard to case; nothing for any other.
std::optional<OutputFormat> FormatOf(const std::string& path);

} // namespace tolvo_cli

#endif
