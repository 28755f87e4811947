#include "ParameterSettings.h"

#include "CliError.h"
#include "JsonFile.h"
#include "NearestName.h"
#include "ParameterValue.h"
#include "build/Generator.h"

namespace tolvo_cli {

const host::Parameter& FindParameter(const host::Description& description, std::string_view name)
{
    if (const host::Parameter* p = description.FindByName(name)) return *p;
    std::vector<std::string> names;
    for (const host::Parameter& p : description.parameters) names.push_back(p.name);
    std::string message = "unknown parameter " + std::string(name);
    if (const auto nearest = NearestName(name, names)) message += "; did you mean " + *nearest + "?";
    else message += " ('tolvo params' lists them)";
    throw UsageError(message);
}

Setting SettingFromFlag(const host::Description& description, std::string_view flag)
{
    const size_t equals = flag.find('=');
    if (equals == std::string_view::npos || equals == 0)
        throw UsageError("--set takes NAME=VALUE, not '" + std::string(flag) + "'");
    const host::Parameter& p = FindParameter(description, flag.substr(0, equals));
    return Setting{&p, ValueFromText(p, flag.substr(equals + 1))};
}

std::vector<Setting> SettingsFromJson(const host::Description& description, const nlohmann::ordered_json& json,
                                      const std::string& file)
{
    if (!json.is_object())
        throw UsageError(file + ": the parameters must be a JSON object, {\"NAME\": value, ...}");
    std::vector<Setting> settings;
    for (const auto& [name, value] : json.items()) {
        try {
            const host::Parameter& p = FindParameter(description, name);
            if (value.is_null()) {
                if (p.read_only) throw UsageError(p.name + " is written by the object itself and cannot be set");
                settings.push_back(Setting{&p, std::nullopt});
            } else {
                settings.push_back(Setting{&p, ValueFromJson(p, value)});
            }
        } catch (const CliError& e) {
            throw CliError(e.exit_code(), file + ": " + e.what());
        }
    }
    return settings;
}

std::vector<Setting> SettingsFromFile(const host::Description& description, const std::string& path)
{
    std::string error;
    const auto json = host::io::ReadJsonFile(path, &error);
    if (!json) throw Failure(error);
    return SettingsFromJson(description, *json, path);
}

void Apply(host::Object& object, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings) {
        if (s.value) host::SetParameter(object, s.parameter->id, *s.value);
        else host::RemoveParameter(object, s.parameter->id);
    }
}

} // namespace tolvo_cli
