// The plain material an exported polygon selection gets: the wood's "tree" a bark brown, the
// leaves' "leafs" a leaf green seen from both sides, any other selection a neutral grey.
#ifndef TOLVO_HOST_IO_MATERIALS_H
#define TOLVO_HOST_IO_MATERIALS_H

#include <array>
#include <string>
#include <string_view>

namespace host::io {

struct MaterialLook {
    std::string name;
    std::array<double, 3> base_colour; // linear RGB, as glTF and OBJ's Kd take it
    double roughness = 0.9;
    bool double_sided = false; // thin surfaces such as leaves
};

// The material for polygons in the selection `selection`; for polygons in none (an empty
// name) the grey one named "default".
MaterialLook MaterialFor(std::string_view selection);

} // namespace host::io

#endif
