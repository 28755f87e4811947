/*
 * Prints a block of facts for each named parameter: its type, range, starting value, fallback and
 * the settings that enable it. PrintParameterDetails resolves the names, takes the defaults from a
 * newly made object and hands both to PrintOne. The enabling rules are not stored anywhere but
 * found by experiment: Enabling builds trial objects the first time a rule is asked for, then
 * answers later parameters from the same results.
 */
#include "app/ParameterDetail.h"

#include <map>
#include <optional>

#include "app/CliError.h"
#include "app/ParameterSettings.h"
#include "app/ParameterValue.h"
#include "host/generate/Generator.h"
#include "host/model/Node.h"
#include "host/model/PluginObject.h"

namespace tolvo_cli {

namespace {

using host::Parameter;
using host::ValueType;

std::string TypeText(const Parameter& p)
{
    switch (p.type) {
    case ValueType::Bool: return "bool: true or false (also on/off or 1/0)";
    case ValueType::Long: return "whole number";
    case ValueType::Real:
        switch (p.unit) {
        case host::Unit::Degree: return "angle in degrees: 30, 30deg or 30\u00B0 (0.5rad for radians); the object stores radians";
        case host::Unit::Length: return "length, in the host's units";
        case host::Unit::None: return "number";
        }
        break;
    case ValueType::Vector: return "vector: x,y,z";
    case ValueType::String: return "text";
    }
    // Reached for a Real whose unit has no case above, or a type outside the switch.
    return host::TypeName(p.type);
}

// Which settings enable which parameters in the host's panel. The object answers that itself,
// from the values its last build copied: each bool and whole-number setting is built once off
// (0) and once on (1), on an object that otherwise holds what a new one holds, and a parameter
// whose answer differs between the two follows that setting.
class Enabling {
public:
    explicit Enabling(const PluginSession& session) : session_(session) {}

    // "always", or the settings it follows: "while TREE_CONTINUOUS is on".
    std::string Of(const Parameter& target)
    {
        Probe();
        std::string rules;
        for (const Follows& f : follows_) {
            // Compares addresses, so target must be the element of the session's own description;
            // a copy would match nothing and read as "always".
            if (f.target != &target) continue;
            const bool is_bool = f.setting->type == ValueType::Bool;
            // For a whole number, "not 0" rests on the build at 1 alone, as no other value is
            // tried. A target enabled at 1 and disabled at 0 reads "while NAME is not 0"; the
            // reverse reads "while NAME is 0".
            rules += std::string(rules.empty() ? "while " : " and while ") + f.setting->name + " is " +
                     (f.enabled_when_on ? (is_bool ? "on" : "not 0") : (is_bool ? "off" : "0"));
        }
        return rules.empty() ? "always" : rules;
    }

private:
    struct Follows {
        const Parameter* target;
        const Parameter* setting;
        bool enabled_when_on;
    };

    // Whether each parameter is enabled after a build with `setting` at `value`.
    std::map<int32_t, bool> EnabledAfter(const Parameter& setting, const host::Value& value)
    {
        // A fresh object for each trial keeps one setting's value from leaking into the next, so
        // every difference comes from this setting alone.
        auto object = host::CreatePluginObject(session_.type());
        if (!object) throw Failure("the Tolvo object could not be made");
        host::SetParameter(*object, setting.id, value);
        host::BuildGenerator(*object); // a build that makes nothing still copies the values
        std::map<int32_t, bool> enabled;
        for (const Parameter& p : session_.description().parameters) enabled[p.id] = host::CallGetDEnabling(*object, p.id);
        return enabled;
    }

    // Costs two builds for each setting tried, hence the single run. It fills follows_ with
    // pointers into the session's description, which must outlive this object.
    void Probe()
    {
        if (probed_) return;
        probed_ = true;
        for (const Parameter& setting : session_.description().parameters) {
            if (setting.read_only) continue;
            host::Value off, on;
            if (setting.type == ValueType::Bool) {
                off = false;
                // Both 0 and 1 must lie in the range, with a missing limit taken as open: a
                // setting of 0 to 10 is tried, one of 1 to 10 is skipped.
                on = true;
            } else if (setting.type == ValueType::Long && (!setting.min || *setting.min <= 0) &&
                       (!setting.max || *setting.max >= 1)) {
                off = int32_t{0};
                on = int32_t{1};
            } else {
                continue;
            }
            const auto when_off = EnabledAfter(setting, off);
            const auto when_on = EnabledAfter(setting, on);
            // The setting itself is left out, so it is never listed as its own condition. Both
            // maps hold an entry for each parameter of the description, so at() finds every id.
            for (const Parameter& target : session_.description().parameters)
                if (&target != &setting && when_off.at(target.id) != when_on.at(target.id))
                    follows_.push_back({&target, &setting, when_on.at(target.id)});
        }
    }

    const PluginSession& session_;
    bool probed_ = false;
    std::vector<Follows> follows_;
};

void PrintOne(const Parameter& p, const host::Container& defaults, const host::Description& description, Enabling& enabling,
              std::ostream& out)
{
    // The key stays as the shown text when no group of the description has it.
    std::string group = p.group;
    for (const host::ParameterGroup& g : description.groups)
        if (g.key == p.group) group = g.label;
    out << p.name << ": " << p.label << "\n";
    if (!p.help.empty()) out << "  " << p.help << "\n";
    const auto line = [&](const char* key, const std::string& value) {
        // Pads keys to a column of 11: "ID" gets 9 spaces and "Fallback" 3. A key longer than 11
        // would wrap the unsigned subtraction.
        out << "  " << key << std::string(11 - std::string(key).size(), ' ') << value << "\n";
    };
    line("ID", std::to_string(p.id));
    line("group", group);
    line("type", TypeText(p));
    if (const std::string range = ShownRange(p); !range.empty()) line("range", range);
    // Read-only parameters never reach enabling.Of, so asking only for those runs no trial builds.
    if (p.read_only) {
        line("set by", "the object itself (read-only)");
    } else {
        const host::Value* init = defaults.Find(p.id);
        line("Init", init != nullptr ? ShownValue(p, *init) + " (what a new object starts with)"
                                     : "none: a new object holds no value, and a build takes the fallback");
        line("Fallback", p.fallback        ? ShownValue(p, *p.fallback) + " (what a build takes when the object holds no value)"
                         : p.fallback_kept ? "kept: a build that finds no value keeps the one the build before it used"
                                           : "none: a build reads no value");
        line("enabled", enabling.Of(p));
    }
    if (!p.edition.empty()) line("edition", p.edition + " only");
}

} // namespace

void PrintParameterDetails(const PluginSession& session, const std::vector<std::string>& names, std::ostream& out)
{
    const host::Description& description = session.description();
    std::vector<const Parameter*> parameters;
    // All names are looked up before anything is printed, so a lookup that throws leaves no
    // partial output.
    for (const std::string& name : names) parameters.push_back(&FindParameter(description, name));

    host::Container defaults;
    {
        const auto object = host::CreatePluginObject(session.type());
        if (!object) throw Failure("the Tolvo object could not be made");
        defaults = object->container();
    }
    // Shared by all the parameters printed, so the trial builds run at most once per call.
    Enabling enabling(session);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out << "\n";
        PrintOne(*parameters[i], defaults, description, enabling, out);
    }
}

} // namespace tolvo_cli
