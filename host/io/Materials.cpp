/*
 * Matches the selection's name exactly, case included; an unknown name is kept as the grey
 * material's own name.
 */
#include "host/io/Materials.h"

namespace host::io {

MaterialLook MaterialFor(std::string_view selection)
{
    if (selection == "tree") return {"tree", {0.133, 0.069, 0.033}, 0.95, false};
    if (selection == "leafs") return {"leafs", {0.073, 0.262, 0.033}, 0.7, true};
    return {selection.empty() ? "default" : std::string(selection), {0.5, 0.5, 0.5}, 0.9, false};
}

} // namespace host::io
