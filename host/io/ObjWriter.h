// The OBJ exporter, with its material library: an `o` for every polygon object of a hierarchy
// (null objects hold nothing to write), a `usemtl` for each polygon selection, texture
// coordinates and shading normals shared where equal, quads as quads and polygons repeating c
// in d as triangles. Coordinates are converted as Handedness.h says, and v is turned to
// grow upward from the bottom of the image, as OBJ has it.
#ifndef TOLVO_HOST_IO_OBJWRITER_H
#define TOLVO_HOST_IO_OBJWRITER_H

#include <string>

#include "host/io/OutputFiles.h"
#include "host/io/Progress.h"
#include "host/io/WriteResult.h"
#include "host/model/Node.h"

namespace host::io {

struct ObjOptions {
    std::string path; // the .obj file (UTF-8); the .mtl file goes beside it
    std::string generator = "Tolvo";
    Progress* progress = nullptr; // told of each polygon written
    // File units per host unit, applied to every position: 1 keeps the host's centimetres;
    // OBJ readers take metres, 0.01.
    double scale = 1.0;
};

// The .mtl file that goes with an .obj file: the same name with the extension .mtl.
std::string ObjMaterialPath(const std::string& obj_path);

// Stages both files in `files`; nothing is on disk before files.Commit().
WriteResult WriteObj(const Object& root, const ObjOptions& options, OutputFiles& files);

} // namespace host::io

#endif
