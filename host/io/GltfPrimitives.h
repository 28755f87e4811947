// The glTF writer's mesh processing: a polygon object's groups become primitives, each its
// vertices (one for each distinct point, texture coordinate and normal, in the order the
// corners first name it), triangles (a quad two, a polygon repeating c in d one, those without
// area left out: ZeroArea.h), tangents where a normal map needs them, and wind data where the
// object carries it (WindTag.h). The arrays go into the file as they are: GltfDocument lays
// them out as views, GltfBuffer writes them.
#ifndef TOLVO_HOST_IO_GLTFPRIMITIVES_H
#define TOLVO_HOST_IO_GLTFPRIMITIVES_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/model/LargeBlock.h"
#include "host/model/Node.h"
#include "host/base/Result.h"

namespace host::io {

// The vertices and triangles of one polygon group.
struct Primitive {
    size_t vertex_count = 0;
    bool has_uv = false;
    bool bark = false; // the group of the wood's selection, which a bark normal map covers
    LargeBuffer<float> positions, normals, uvs;
    LargeBuffer<uint32_t> indices;
    LargeBuffer<uint16_t> short_indices; // instead of indices while every index fits below 65535
    LargeBuffer<float> tangents;         // 4 per vertex, where a normal map needs them
    // A large primitive's tangents are made while the file is written (ExportSchedule.h), in
    // memory taken before.
    bool tangents_later = false;
    LargeBuffer<float> tangent_scratch; // 3 per vertex, which the tangents are made with
    std::array<double, 3> min{}, max{}; // of the positions
    // Wind data per vertex, where the object carries it: the three attributes, and the same
    // packed into a colour of 4 bytes.
    LargeVector<float> wind_level, wind_position, wind_phase;
    LargeVector<uint8_t> wind_colour;
    std::string selection;              // of the polygon group, whose material the primitive takes
    size_t triangles = 0, left_out = 0; // written, and left out for want of area
};

// The primitives of one polygon object.
struct MeshPrimitives {
    std::string name;
    bool leaves = false; // counted as the leaves' triangles, else the wood's (TreeNames.h)
    std::vector<Primitive> primitives;
};

// How one mesh is made: in the file's units, with tangents for a normal map or not; the
// polygons done told to `done` (on the thread that makes the mesh).
struct MeshRequest {
    double scale = 1.0;
    bool tangents = false; // the wood's primitives get TANGENT: a bark normal map covers them
    std::function<void(uint64_t polygons)> done;
    // Called once the mesh is prepared (its corners' normals made), or cannot be: where a
    // second mesh waits to start beside this one (ExportSchedule.h's MakePair).
    std::function<void()> prepared;
};

// The primitives of `object`, every one made before any view is laid out (the views point into
// them). `consumed` is the object itself where it was given up (ConsumedTree.h), else null: the
// mesh then takes its texture coordinates over in part of their memory, and the object's arrays
// are released once the vertices are made of them. A failure names the object and what it holds
// that glTF cannot (a point beyond the single-precision numbers, a polygon naming a point the
// object lacks).
Result<MeshPrimitives> MakeMeshPrimitives(const PolygonObject& object, PolygonObject* consumed, const MeshRequest& request);

// A primitive's tangents, where they were left for later (Primitive::tangents_later).
void MakeTangents(Primitive& p);

} // namespace host::io

#endif
