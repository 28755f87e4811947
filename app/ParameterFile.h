// A parameters file made from an object's parameters: what `tolvo grow --save-params` writes and
// `tolvo params --values` prints, and what `--params` reads back into the same container.
#ifndef TOLVO_APP_PARAMETERFILE_H
#define TOLVO_APP_PARAMETERFILE_H

#include <string>

#include <nlohmann/json.hpp>

#include "host/model/Container.h"
#include "host/plugin/Description.h"

namespace tolvo_cli {

// Every parameter of the description that may be set, in the description's order, by name and
// in the units `tolvo params` shows (angles in degrees), as `container` holds it; null for one
// it does not hold, so that a build from the file takes the fallback again. Read-only
// parameters are left out: the object writes them itself.
nlohmann::ordered_json ParametersFileOf(const host::Description& description, const host::Container& container);

// The same as the text of a file: two blanks an indent, one member a line, a line end last.
std::string ParametersFileText(const host::Description& description, const host::Container& container);

} // namespace tolvo_cli

#endif
