// `tolvo params`: every parameter of the Tolvo object, from its description, with the value
// a new object starts with.
#ifndef TOLVO_APP_PARAMSCOMMAND_H
#define TOLVO_APP_PARAMSCOMMAND_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/model/Container.h"
#include "host/plugin/Description.h"

namespace tolvo_cli {

struct ParamsOptions {
    std::optional<std::string> plugins; // --plugins DIR
    bool json = false;                  // --json: for programs
    std::vector<std::string> names;     // NAME...: these parameters in full
    bool values = false;                // --values: a parameters file of the current values
};

// A container value as the parameter list writes it: bools, numbers (angles in radians), vectors
// as [x, y, z], strings.
nlohmann::ordered_json ValueJson(const host::Value& value);

// The list `tolvo params --json` prints: an entry for every parameter with its ID, name, type,
// the value of `defaults` (a new object's container), Init, fallback, range, unit, group, label
// and help.
nlohmann::ordered_json ParameterListJson(const host::Description& description, const host::Container& defaults);

// Throws a CliError for a request that asks for two listings at once or names an unknown
// parameter.
void RunParams(const ParamsOptions& options, std::ostream& out);

} // namespace tolvo_cli

#endif
