// The vertices and triangles of one polygon group as a file of vertex arrays holds them: one
// vertex for each distinct (point, normal, texture coordinate) that the corners of its
// triangles name, numbered in the order the corners first name them, and three indices per
// triangle. Large groups are split on several threads; the arrays come out the same to the
// bit however many threads there are.
#ifndef TOLVO_HOST_IO_VERTEXSPLIT_H
#define TOLVO_HOST_IO_VERTEXSPLIT_H

#include <array>
#include <cstdint>
#include <span>

#include "host/io/ExportMesh.h"
#include "host/model/LargeBlock.h"

namespace host::io {

struct SplitVertices {
    size_t vertex_count = 0;
    LargeBuffer<float> positions;   // 3 per vertex, right-handed, in the file's units
    LargeBuffer<float> normals;     // 3 per vertex
    LargeBuffer<float> uvs;         // 2 per vertex where the mesh has texture coordinates
    LargeBuffer<uint32_t> point_of; // per vertex, the point it stands on, where asked for
    LargeBuffer<uint32_t> indices;  // 3 per triangle
    // The bounds of the positions (infinities for no vertex).
    std::array<double, 3> min{}, max{};
};

// The triangles of a polygon as a mask of engine::TrianglesWithArea keeps them: (a, b, c) for
// the first, (a, c, d) for the second. `polygons` are the group's polygons (indices into
// mesh.polygons, ascending) and `masks` their triangles, one per polygon.
SplitVertices SplitIntoVertices(const ExportMesh& mesh, std::span<const int32_t> polygons, std::span<const uint8_t> masks,
                                bool with_points = false);

// The same for the last group made of `mesh`: the mesh's normals are freed once the vertices
// hold theirs, before the positions and texture coordinates take memory, and its polygons once
// those are made. Both are empty after.
SplitVertices SplitLastIntoVertices(ExportMesh& mesh, std::span<const int32_t> polygons, std::span<const uint8_t> masks,
                                    bool with_points = false);

} // namespace host::io

#endif
