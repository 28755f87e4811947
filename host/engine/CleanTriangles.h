// A part without its triangles of zero area (ZeroArea.h): a quad that keeps one of its two
// triangles becomes that triangle, a polygon with none goes; the rest stays as it is.
#ifndef TOLVO_HOST_ENGINE_CLEANTRIANGLES_H
#define TOLVO_HOST_ENGINE_CLEANTRIANGLES_H

#include "host/engine/PartMesh.h"

namespace host::engine {

// `left_out` gains the number of triangles taken out. The triangles are judged in the file's
// units, `scale` per host unit (ZeroArea.h).
PartMesh WithoutZeroArea(const PartMesh& part, size_t* left_out, double scale = 1.0);

} // namespace host::engine

#endif
