// A parameter's value from the text of --set NAME=VALUE or from a value in a parameters file,
// checked against the parameter's description: its type, its range, and whether it may be set.
//
// Bools: true/false, 1/0 or on/off (any case). Longs: whole numbers. Reals: numbers; an angle
// (UNIT DEGREE) in radians, or in degrees with the suffix deg (42deg). Vectors: x,y,z. Strings:
// the text as it is. In a parameters file a value may also be a string in the same form
// ("42deg"); numbers, bools, and [x, y, z] are taken as they are.
#ifndef TOLVO_APP_PARAMETERVALUE_H
#define TOLVO_APP_PARAMETERVALUE_H

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/Container.h"
#include "plugin/Description.h"

namespace tolvo_cli {

// The value of `text` for `parameter`; throws a usage CliError that says what was wrong.
host::Value ValueFromText(const host::Parameter& parameter, std::string_view text);
host::Value ValueFromJson(const host::Parameter& parameter, const nlohmann::ordered_json& json);

// A value in the parameter's own terms, for messages and listings: an angle in degrees
// ("42°"), a number in its shortest form, a bool as true or false.
std::string ShownValue(const host::Parameter& parameter, const host::Value& value);
// "3 to 64", "-180° to 180°"; empty when the parameter has no range.
std::string ShownRange(const host::Parameter& parameter);

} // namespace tolvo_cli

#endif
