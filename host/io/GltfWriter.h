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

#include "host/io/OutputSink.h"
#include "host/io/WriterOptions.h"
#include "host/model/ConsumedTree.h"
#include "host/model/Node.h"

namespace host::io {

struct GltfOptions : WriterOptions {
    // True: one binary .glb file. False: a .gltf JSON file and its buffer in a .bin file of
    // the same name beside it.
    bool binary = true;
};

// The .bin file that goes with a .gltf file: the same name with the extension .bin.
std::string GltfBufferPath(const std::string& gltf_path);

// Writes the file (or the pair, and the textures beside a .gltf) into `files`. The tree is
// read, never changed.
Result<void> WriteGltf(const Object& root, const GltfOptions& options, OutputSink& files);

// The same for a tree given up to the writer: each polygon object's points, polygons, texture
// coordinates and wind data are released as soon as the file's vertices are made of them (their
// large blocks recycled for the arrays still to come), so that the next object's take that
// memory rather than add to it. The objects the writer got to are left empty, whether the
// writing then succeeds or not; the rest of the tree stays the caller's. The same bytes as the
// const tree's.
Result<void> WriteGltf(ConsumedTree& root, const GltfOptions& options, OutputSink& files);

} // namespace host::io

#endif
