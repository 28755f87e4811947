/*
 * Builds a JSON object keyed by parameter name from what a container holds. It walks the
 * description, not the container, so an entry the description does not list never reaches the
 * file.
 */
#include "app/ParameterFile.h"

#include "app/ParameterValue.h"

namespace tolvo_cli {

nlohmann::ordered_json ParametersFileOf(const host::Description& description, const host::Container& container)
{
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    for (const host::Parameter& p : description.parameters) {
        if (p.read_only) continue;
        const host::Value* value = container.Find(p.id);
        if (value == nullptr) {
            // Written as an explicit null instead of being left out: SettingsFromJson reads null
            // as a removal, so loading the file also clears a value the target object already
            // holds.
            file[p.name] = nullptr;
            continue;
        }
        // A number of another type than the description's (a scene written by something else)
        // is written as the build reads it.
        switch (p.type) {
        case host::ValueType::Bool: file[p.name] = FileValue(p, container.GetBool(p.id, false)); break;
        case host::ValueType::Long: file[p.name] = FileValue(p, container.GetLong(p.id, 0)); break;
        case host::ValueType::Real: file[p.name] = FileValue(p, container.GetReal(p.id, 0)); break;
        // Vectors and texts have no converting getter here, so one held under another type becomes
        // null.
        default: file[p.name] = host::TypeOf(*value) == p.type ? FileValue(p, *value) : nlohmann::ordered_json(nullptr); break;
        }
    }
    return file;
}

std::string ParametersFileText(const host::Description& description, const host::Container& container)
{
    return ParametersFileOf(description, container).dump(2) + "\n";
}

} // namespace tolvo_cli
