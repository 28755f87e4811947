// The parameter changes a command asks for: from a parameters file, then from every
// --set NAME=VALUE in order. Names are those of the object's description, matched without
// regard to case.
#ifndef TOLVO_APP_PARAMETERSETTINGS_H
#define TOLVO_APP_PARAMETERSETTINGS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/model/Container.h"
#include "host/model/Node.h"
#include "host/plugin/Description.h"

namespace tolvo_cli {

struct Setting {
    const host::Parameter* parameter = nullptr;
    // Nothing: the entry is removed from the container, and the build uses its fallback.
    std::optional<host::Value> value;
};

// The parameter named `name`; throws a usage CliError naming the nearest known name when
// there is one ("unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?").
const host::Parameter& FindParameter(const host::Description& description, std::string_view name);

// Throws a usage CliError unless `flag` has the form NAME=VALUE.
void CheckSetForm(std::string_view flag);

// One --set flag's text, NAME=VALUE; throws a usage CliError.
Setting SettingFromFlag(const host::Description& description, std::string_view flag);

// The members of a parameters file, {"NAME": value, ...}, in the file's order; a value null
// removes the entry. Throws a usage CliError, prefixed with `file`, for a wrong name or value.
std::vector<Setting> SettingsFromJson(const host::Description& description, const nlohmann::ordered_json& json,
                                      const std::string& file);

// Reads a parameters file; throws a failure CliError when it cannot be read or is no JSON.
std::vector<Setting> SettingsFromFile(const host::Description& description, const std::string& path);

// Sets or removes each value as a user's change, in order.
void Apply(host::Object& object, const std::vector<Setting>& settings);

} // namespace tolvo_cli

#endif
