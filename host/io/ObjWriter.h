// The OBJ exporter, with its material library: an `o` for every polygon object of a hierarchy
// (null objects hold nothing to write), a `usemtl` for each polygon selection, texture
// coordinates and shading normals shared where equal, quads as quads and polygons repeating c
// in d as triangles; a triangle without area is left out (ZeroArea.h), so that a quad with one
// becomes its other triangle. Coordinates are converted as Handedness.h says, and v is turned to
// grow upward from the bottom of the image, as OBJ has it. A named null object at the top (a
// tree's root) becomes a group `g` that holds all of it.
#ifndef TOLVO_HOST_IO_OBJWRITER_H
#define TOLVO_HOST_IO_OBJWRITER_H

#include <string>

#include "host/io/OutputSink.h"
#include "host/io/WriterOptions.h"
#include "host/model/Node.h"

namespace host::io {

// The .mtl file goes beside the .obj; the root's name becomes its group `g`.
using ObjOptions = WriterOptions;

// The .mtl file that goes with an .obj file: the same name with the extension .mtl.
std::string ObjMaterialPath(const std::string& obj_path);

// Writes both files (and the textures beside them) into `files`.
Result<void> WriteObj(const Object& root, const ObjOptions& options, OutputSink& files);

} // namespace host::io

#endif
