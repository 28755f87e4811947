// `tolvo params`: every parameter of the Tolvo object, from its description, with the value
// a new object starts with.
#ifndef TOLVO_APP_PARAMSCOMMAND_H
#define TOLVO_APP_PARAMSCOMMAND_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvo_cli {

struct ParamsOptions {
    std::optional<std::string> plugins; // --plugins DIR
    bool json = false;                  // --json: for programs
    std::vector<std::string> names;     // NAME...: these parameters in full
    bool values = false;                // --values: a parameters file of the current values
};

// Throws a CliError for a request that asks for two listings at once or names an unknown
// parameter.
void RunParams(const ParamsOptions& options, std::ostream& out);

} // namespace tolvo_cli

#endif
