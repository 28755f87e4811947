// The glTF 2.0 exporter: every object of a hierarchy becomes a node of its name (a nameless
// null object at the top, as a build's result is, stands for the scene itself); a polygon
// object's polygons become triangles (a quad two, a polygon repeating c in d one), with a
// primitive and a material for each polygon selection, texture coordinates and shading
// normals per corner, and vertices shared where point, texture coordinate and normal are all
// equal. Coordinates are converted as Handedness.h says.
#ifndef TOLVO_HOST_IO_GLTFWRITER_H
#define TOLVO_HOST_IO_GLTFWRITER_H

#include <string>

#include "host/io/OutputFiles.h"
#include "host/io/Progress.h"
#include "host/io/WriteResult.h"
#include "host/model/Node.h"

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
};

// The .bin file that goes with a .gltf file: the same name with the extension .bin.
std::string GltfBufferPath(const std::string& gltf_path);

// Stages the file (or the pair) in `files`; nothing is on disk before files.Commit().
WriteResult WriteGltf(const Object& root, const GltfOptions& options, OutputFiles& files);

} // namespace host::io

#endif
