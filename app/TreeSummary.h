// How big a grown tree is: points and polygons of the wood and of the leaves.
#ifndef TOLVO_APP_TREESUMMARY_H
#define TOLVO_APP_TREESUMMARY_H

#include <cstddef>
#include <string>

#include "model/Node.h"

namespace tolvo_cli {

struct MeshSize {
    bool present = false;
    size_t points = 0;
    size_t polygons = 0;
};

struct TreeSize {
    MeshSize wood;   // the object "Tolvo"
    MeshSize leaves; // the object "Blätter"
};

TreeSize SizeOf(const host::Object& result);

// Lines such as `  wood "Tolvo": 3264 points, 3072 polygons`.
std::string SummaryText(const TreeSize& size);

} // namespace tolvo_cli

#endif
