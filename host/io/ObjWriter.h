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

#include "host/io/OutputFiles.h"
#include "host/io/Progress.h"
#include "host/io/WriteResult.h"
#include "host/model/Node.h"
#include "host/io/MaterialTextures.h"

namespace host::io {

struct ObjOptions {
    std::string path; // the .obj file (UTF-8); the .mtl file goes beside it
    std::string generator = "Tolvo";
    Progress* progress = nullptr; // told of each polygon written
    // File units per host unit, applied to every position: 1 keeps the host's centimetres;
    // OBJ readers take metres, 0.01.
    double scale = 1.0;
    // With a name, a nameless null object at the top (a build's result) becomes the group of
    // that name.
    std::string root_name = {};
    // Image textures on the materials (map_Kd; the leaf's alpha as map_d, the bark's normal
    // map as norm and map_Bump), written beside the .obj (TexturePathBeside).
    const MaterialTextures* textures = nullptr;
    // Where given, set to the triangles written and those left out.
    TrianglesWritten* counted = nullptr;
};

// The .mtl file that goes with an .obj file: the same name with the extension .mtl.
std::string ObjMaterialPath(const std::string& obj_path);

// Stages both files in `files`; nothing is on disk before files.Commit().
WriteResult WriteObj(const Object& root, const ObjOptions& options, OutputFiles& files);

} // namespace host::io

#endif
