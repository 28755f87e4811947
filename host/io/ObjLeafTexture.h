// The colour texture a leaf shape's OBJ file names through its material library: the map_Kd
// of the material its first face uses, as a path beside the library.
#ifndef TOLVO_HOST_IO_OBJLEAFTEXTURE_H
#define TOLVO_HOST_IO_OBJLEAFTEXTURE_H

#include <optional>
#include <string>

namespace host::io {

// Nothing when the file names no library, its faces no material with a map_Kd, or the library
// cannot be read (the leaf then has no texture of its own). The path is not checked.
std::optional<std::string> ObjLeafTexture(const std::string& obj_path);

} // namespace host::io

#endif
