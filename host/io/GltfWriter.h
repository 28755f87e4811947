// The glTF 2.0 exporter: every object of a hierarchy becomes a node of its name (a nameless
// null object at the top, as a build's result is, stands for the scene itself, or for one node
// of `root_name`); a polygon object's polygons become triangles (a quad two, a polygon
// repeating c in d one; triangles without area, as the file holds them, left out: see
// ZeroArea.h), with a primitive and a material for each polygon selection, texture
// coordinates and shading normals per corner, and vertices shared where point, texture
// coordinate and normal are all equal. Coordinates are converted as Handedness.h says. An
// object with wind data (WindTag.h) gets the vertex attributes _BRANCH_LEVEL, _BRANCH_POSITION
// and _BRANCH_PHASE, and the three packed into COLOR_0 as normalized unsigned bytes (level,
// position × 255, phase × 255, 255); a primitive of the "tree" material under a bark normal map
// gets TANGENT. The JSON is made first, the buffer is then streamed view after view from the
// arrays the primitives hold (and the image files' bytes), with no copy of the whole.
#ifndef TOLVO_HOST_IO_GLTFWRITER_H
#define TOLVO_HOST_IO_GLTFWRITER_H

#include <string>

#include "host/io/OutputFiles.h"
#include "host/io/Progress.h"
#include "host/io/WriteResult.h"
#include "host/model/Node.h"
#include "host/io/MaterialTextures.h"

namespace host::io {

struct GltfOptions {
    std::string path; // the .glb or .gltf file (UTF-8)
    // True: one binary .glb file. False: a .gltf JSON file and its buffer in a .bin file of
    // the same name beside it.
    bool binary = true;
    std::string generator = "Tolvo";
    Progress* progress = nullptr; // told of each polygon written
    // File units per host unit, applied to every position: 1 keeps the host's centimetres;
    // glTF's unit is the metre, 0.01.
    double scale = 1.0;
    // With a name, a nameless null object at the top (a build's result) becomes one node of
    // that name holding the rest, rather than the scene itself.
    std::string root_name = {};
    // Image textures on the materials: embedded in a .glb, beside a .gltf (TexturePathBeside).
    const MaterialTextures* textures = nullptr;
    // Where given, set to the triangles written and those left out.
    TrianglesWritten* counted = nullptr;
    // The root itself, given by a caller with no more use for the tree: each polygon object's
    // points, polygons, texture coordinates and wind data are freed as soon as the file's
    // vertices are made from them, so that the next object's take that memory rather than add
    // to it. The objects the writer got to are left empty, whether the writing then succeeds
    // or not.
    Object* let_go_of = nullptr;
};

// The .bin file that goes with a .gltf file: the same name with the extension .bin.
std::string GltfBufferPath(const std::string& gltf_path);

// Stages the file (or the pair) in `files`; nothing is on disk before files.Commit().
WriteResult WriteGltf(const Object& root, const GltfOptions& options, OutputFiles& files);

} // namespace host::io

#endif
