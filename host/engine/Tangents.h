// Tangents for normal maps: per vertex, the direction in which the texture's u grows, made
// perpendicular to the normal, and in w the handedness (1 or -1) of the texture's frame, as
// glTF's TANGENT attribute holds them. Each triangle adds its u direction to its corners,
// weighted by its area; a vertex that gets none (texture coordinates without area) takes any
// direction perpendicular to its normal.
#ifndef TOLVO_HOST_ENGINE_TANGENTS_H
#define TOLVO_HOST_ENGINE_TANGENTS_H

#include <cstdint>
#include <span>

#include "host/model/LargeBlock.h"

namespace host::engine {

// `positions` and `normals` hold 3 floats per vertex, `uvs` 2, `indices` 3 per triangle;
// the answer holds 4 floats per vertex, of unit length in x, y, z. Many vertices are shared
// out over threads; the answer is the same to the bit.
LargeBuffer<float> VertexTangents(std::span<const float> positions, std::span<const float> normals, std::span<const float> uvs,
                                  std::span<const uint32_t> indices);
// The same into `out` (4 floats per vertex), with `scratch` (3 per vertex) to work in: for a
// caller that takes the memory beforehand.
void VertexTangents(std::span<const float> positions, std::span<const float> normals, std::span<const float> uvs,
                    std::span<const uint32_t> indices, std::span<float> out, std::span<float> scratch);

} // namespace host::engine

#endif
