/*
 * Turns one NAME=VALUE flag or a whole JSON file into a list of Setting entries, then applies such
 * a list to an object. Both routes look the name up with FindParameter and leave the value to the
 * ParameterValue functions, so a wrong name or value throws before the list exists and the object
 * is not touched. A Setting points into the description, which must outlive it.
 */
#include "app/ParameterSettings.h"

#include <algorithm>

#include "app/CliError.h"
#include "app/Excerpt.h"
#include "host/io/JsonFile.h"
#include "app/NearestName.h"
#include "app/ParameterValue.h"
#include "host/generate/Generator.h"
#include "host/model/Text.h"

namespace tolvo_cli {

namespace {

std::string Lower(std::string_view s) { return host::AsciiLower(s); }

// What this edition lacks, in the words of the description's groups that hold the other
// editions' parameters: "roots or randomness".
std::string WhatThisEditionLacks(const host::Description& description)
{
    std::vector<std::string> labels;
    for (const host::ParameterGroup& g : description.groups) {
        const bool holds_other = std::any_of(description.other_editions.begin(), description.other_editions.end(),
                                             [&](const host::Parameter& p) { return p.group == g.key; });
        if (holds_other) labels.push_back(Lower(g.label));
    }
    std::string text;
    // Commas between labels and "or" before the last: two labels give "a or b", three give "a, b
    // or c".
    for (size_t i = 0; i < labels.size(); ++i) text += (i == 0 ? "" : i + 1 == labels.size() ? " or " : ", ") + labels[i];
    return text;
}

} // namespace

const host::Parameter& FindParameter(const host::Description& description, std::string_view name)
{
    // This edition's own names are tried first, so the message about another edition appears just
    // for a name that is missing here.
    if (const host::Parameter* p = description.FindByName(name)) return *p;
    // A parameter the description gives another edition only: the user asks for something this
    // edition does not have, and is told so rather than offered a look-alike name.
    if (const host::Parameter* other = description.FindInOtherEdition(name))
        throw UsageError(other->name + " is a parameter of edition " + other->edition + " only: edition " +
                         std::string(host::HostEdition()) + " has no " + WhatThisEditionLacks(description) + " parameters");
    std::vector<std::string> names;
    for (const host::Parameter& p : description.parameters) names.push_back(p.name);
    std::string message = "unknown parameter " + Excerpt(name);
    if (const auto nearest = NearestName(name, names)) message += "; did you mean " + *nearest + "?";
    else message += " ('tolvo params' lists them)";
    throw UsageError(message);
}

void CheckSetForm(std::string_view flag)
{
    const size_t equals = flag.find('=');
    // A name is required but a value is not: "=5" is refused, while "NAME=" passes and hands an
    // empty text to ValueFromText.
    if (equals == std::string_view::npos || equals == 0) throw UsageError("--set takes NAME=VALUE, not '" + Excerpt(flag) + "'");
}

Setting SettingFromFlag(const host::Description& description, std::string_view flag)
{
    CheckSetForm(flag);
    const size_t equals = flag.find('=');
    const host::Parameter& p = FindParameter(description, flag.substr(0, equals));
    // The split is at the first '=', so NAME=a=b gives the value a=b.
    return Setting{&p, ValueFromText(p, flag.substr(equals + 1))};
}

std::vector<Setting> SettingsFromJson(const host::Description& description, const nlohmann::ordered_json& json,
                                      const std::string& file)
{
    if (!json.is_object()) throw UsageError(file + ": the parameters must be a JSON object, {\"NAME\": value, ...}");
    std::vector<Setting> settings;
    for (const auto& [name, value] : json.items()) {
        try {
            const host::Parameter& p = FindParameter(description, name);
            if (value.is_null()) {
                // ValueFromJson refuses read-only parameters itself, but a null never gets there,
                // so the same refusal is repeated for removals.
                if (p.read_only) throw UsageError(p.name + " is written by the object itself and cannot be set");
                settings.push_back(Setting{&p, std::nullopt});
            } else {
                settings.push_back(Setting{&p, ValueFromJson(p, value)});
            }
        } catch (const CliError& e) {
            // Thrown anew to put the file's name in front, with the exit code kept so the command
            // still ends as the inner error asked.
            throw CliError(e.exit_code(), file + ": " + e.what());
        }
    }
    return settings;
}

std::vector<Setting> SettingsFromFile(const host::Description& description, const std::string& path)
{
    std::string error;
    auto json = host::io::ReadJsonFile(path, &error);
    if (!json) throw Failure(error);
    const host::io::JsonRelease release(json);
    return SettingsFromJson(description, *json, path);
}

void Apply(host::Object& object, const std::vector<Setting>& settings)
{
    // Order decides when a parameter occurs twice: 3 from a file followed by 5 from a flag leaves
    // 5, and a later null removes both.
    for (const Setting& s : settings) {
        if (s.value) host::SetParameter(object, s.parameter->id, *s.value);
        else host::RemoveParameter(object, s.parameter->id);
    }
}

} // namespace tolvo_cli
