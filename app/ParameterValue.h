// A parameter's value from the text of --set NAME=VALUE or from a value in a parameters file,
// checked against the parameter's description: its type, its range, and whether it may be set.
//
// Values are given in the units `tolvo params` and the host's panel show. Bools: true/false, 1/0
// or on/off (any case). Longs: whole numbers. Reals: numbers; an angle (UNIT DEGREE) in
// degrees, plain or with the suffix deg or ° (30, 30deg, 30°), or in radians with the
// suffix rad (0.5rad); the host stores radians. Vectors: x,y,z. Strings: the text as it is. In a
// parameters file a value may also be a string in the same form ("0.5rad"); numbers (degrees
// for an angle), bools, and [x, y, z] are taken as they are.
#ifndef TOLVO_APP_PARAMETERVALUE_H
#define TOLVO_APP_PARAMETERVALUE_H

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/model/Container.h"
#include "host/plugin/Description.h"

namespace tolvo_cli {

// The value of `text` for `parameter`; throws a usage CliError that says what was wrong.
host::Value ValueFromText(const host::Parameter& parameter, std::string_view text);
host::Value ValueFromJson(const host::Parameter& parameter, const nlohmann::ordered_json& json);

// A value in the parameter's own terms, for messages and listings: an angle in degrees
// ("42°"), a number in its shortest form, a bool as true or false.
std::string ShownValue(const host::Parameter& parameter, const host::Value& value);
// "3 to 64", "-180° to 180°"; empty when the parameter has no range.
std::string ShownRange(const host::Parameter& parameter);

// The value as a parameters file holds it, so that ValueFromJson gives back the same bits: an
// angle in degrees (the shortest number that does; "…rad" in the rare case none does), a real
// in its shortest form, a non-finite real as null.
nlohmann::ordered_json FileValue(const host::Parameter& parameter, const host::Value& value);

} // namespace tolvo_cli

#endif
