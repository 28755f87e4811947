// Coarser wood for levels of detail: an indexed triangle mesh simplified with meshoptimizer,
// down to about a share of its triangles. Edges where texture coordinates or normals part
// (vertices apart in the vertex array on one position) stay where they are, and so do the open
// ends of the tubes (each branch's base ring), which are locked; what gives way is the inside
// of each tube. The triangles answered refer to the same vertices; none is without area.
#ifndef TOLVO_HOST_ENGINE_WOODSIMPLIFY_H
#define TOLVO_HOST_ENGINE_WOODSIMPLIFY_H

#include <cstdint>
#include <span>
#include <vector>

namespace host::engine {

// Whether this build was made with meshoptimizer: Windows builds are not (Debian ships no
// MinGW build of it).
bool BuiltWithSimplifier();
// Whether meshoptimizer is at hand: built with it, and its library found when first asked.
bool CanSimplify();

// `positions` holds x, y, z per vertex; `indices` three per triangle. `share` in (0, 1]: the
// share of the triangles to aim for. Without meshoptimizer the triangles come back as they are.
std::vector<uint32_t> SimplifyTriangles(std::span<const float> positions, std::span<const uint32_t> indices, double share);

} // namespace host::engine

#endif
