// The names a build's result carries, which the generator fixes: the wood is the object "Tolvo"
// with the polygon selection "tree", the leaves the object "Blätter" with the selection "leafs".
// The host tells them apart by one rule, the selection: an object (or a part of one) is the
// leaves when it has the selection "leafs", whatever its name; every other is wood.
#ifndef TOLVO_HOST_MODEL_TREENAMES_H
#define TOLVO_HOST_MODEL_TREENAMES_H

#include <algorithm>
#include <string_view>

#include "host/model/Node.h"

namespace host {

inline constexpr std::string_view kGeneratorName = "Tolvo";         // the object type, and the files' generator
inline constexpr std::string_view kWoodObject = "Tolvo";            // the result's wood
inline constexpr std::string_view kLeavesObject = "Bl\xC3\xA4tter"; // the result's leaves
inline constexpr std::string_view kWoodSelection = "tree";          // the wood's polygons, its material
inline constexpr std::string_view kLeavesSelection = "leafs";       // the leaves' polygons, their material

// Whether a polygon selection of this name marks the leaves.
inline bool IsLeavesSelection(std::string_view selection) { return selection == kLeavesSelection; }

// Whether `object` is a build's leaves: it has the polygon selection "leafs".
inline bool IsLeaves(const Object& object)
{
    return std::any_of(object.tags().begin(), object.tags().end(), [](const auto& tag) {
        return tag->type() == TV_TYPE_POLYGON_SELECTION_TAG && IsLeavesSelection(tag->name());
    });
}

} // namespace host

#endif
