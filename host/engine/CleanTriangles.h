// A part without its triangles of zero area (ZeroArea.h): a quad that keeps one of its two
// triangles becomes that triangle, a polygon with none goes; the rest stays as it is.
#ifndef TOLVO_HOST_ENGINE_CLEANTRIANGLES_H
#define TOLVO_HOST_ENGINE_CLEANTRIANGLES_H

#include "PartMesh.h"

namespace host::engine {

// `left_out` gains the number of triangles taken out.
PartMesh WithoutZeroArea(const PartMesh& part, size_t* left_out);

} // namespace host::engine

#endif
