// The leaf shape from an OBJ file: its vertices in the file's order, its faces in the file's
// order (every group and object of the file, one after the other), faces of 3 or 4 vertices,
// a triangle repeating c in d. Its texture coordinates become the shape's UVW tag, (u, v, 0)
// per corner, when any face gives them (a corner without one gets (0, 0, 0)); without them
// the shape has none. Coordinates and texture coordinates are converted back as the OBJ
// exporter converts them (Handedness.h; v turned to grow downward), so that a leaf modelled
// in a right-handed tool grows the way it was modelled. Normals, materials, lines and points
// play no part.
#ifndef TOLVO_HOST_IO_OBJLEAFREADER_H
#define TOLVO_HOST_IO_OBJLEAFREADER_H

#include <string>

#include "host/io/LeafShape.h"

namespace host::io {

struct ObjLeafOptions {
    // Whether a file without faces is accepted; it grows no leaf.
    bool allow_empty = false;
    // Host units per unit of the file, applied to every vertex: 1 reads the host's
    // centimetres; 100 reads metres, as the OBJ writer writes them by default in tolvo.
    double scale = 1.0;
};

// A malformed vertex, texture coordinate or face statement is refused with its line, where
// the OBJ library would quietly read a zero or drop the face.
LeafReadResult ReadObjLeaf(const std::string& path, const ObjLeafOptions& options = {});

} // namespace host::io

#endif
