// How big a grown tree is: points and polygons of the wood and of the leaves.
#ifndef TOLVO_APP_TREESUMMARY_H
#define TOLVO_APP_TREESUMMARY_H

#include <cstddef>
#include <string>

#include "host/model/Node.h"
#include "host/engine/EngineScene.h"

namespace tolvo_cli {

struct MeshSize {
    bool present = false;
    size_t points = 0;
    size_t polygons = 0;
};

struct TreeSize {
    MeshSize wood;   // the object "Tolvo"
    MeshSize leaves; // the object "Blätter"
    // In the host's unit, the centimetre: from the lowest point to the highest, and the larger
    // of the two horizontal extents of the leaves (of the wood when no leaves are shown).
    bool measured = false;
    double height = 0;
    double crown = 0;
};

TreeSize SizeOf(const host::Object& result);

// Lines such as `  wood "Tolvo": 3264 points, 3072 polygons`, and the tree's size in metres,
// `  size: 3.12 m tall, crown 2.34 m wide`, with the sizes multiplied by `scale` (the scale of
// the file written, relative to the host's unit).
std::string SummaryText(const TreeSize& size, double scale = 1.0);

// What a glTF or OBJ file holds: the triangles of each level (`  LOD1 "Tolvo_LOD1": 1200
// triangles (wood 1000, leaves 200)`, or `  written: ...` for a file of one level), and how
// many triangles without area were left out.
std::string LevelsText(const std::vector<host::engine::LevelSize>& levels, size_t zero_area_left_out);

} // namespace tolvo_cli

#endif
