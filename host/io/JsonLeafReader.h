// The leaf shape in Tolvo's JSON form, in the host's coordinates unchanged:
//   {"points": [[x, y, z], ...], "polygons": [[a, b, c, d], ...],
//    "uvw": [[[u, v, w], [u, v, w], [u, v, w], [u, v, w]], ...]}
// A polygon of three indices is a triangle (c repeated in d); "uvw" is optional, and without
// it the shape has no UVW tag. A corner may give (u, v) alone, w then being 0.
#ifndef TOLVO_HOST_IO_JSONLEAFREADER_H
#define TOLVO_HOST_IO_JSONLEAFREADER_H

#include <string>

#include "host/io/LeafShape.h"

namespace host::io {

struct JsonLeafOptions {
    // Whether a shape without polygons is accepted; it grows no leaf.
    bool allow_empty = false;
};

LeafReadResult ReadJsonLeaf(const std::string& path, const JsonLeafOptions& options = {});

} // namespace host::io

#endif
