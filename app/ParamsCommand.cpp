/*
 * Prints the parameters in one of four forms: details of the named ones, a parameters file, a JSON
 * list or an aligned table. RunParams settles which form is wanted before it opens the session.
 * Details are printed straight from the session; the other three forms first need a newly made
 * object, whose container supplies the starting values. The JSON list keeps stored units, so its
 * angles are in radians, while the table and the parameters file show degrees.
 */
#include "app/ParamsCommand.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CliError.h"
#include "app/ParameterDetail.h"
#include "app/ParameterFile.h"
#include "app/ParameterValue.h"
#include "app/PluginSession.h"
#include "host/model/Node.h"
#include "host/model/Text.h"

namespace tolvo_cli {

namespace {

const char* UnitName(host::Unit unit)
{
    switch (unit) {
    case host::Unit::Degree: return "degree";
    case host::Unit::Length: return "length";
    case host::Unit::None: return "";
    }
    // Reached just for a value outside the enumerators; with no default in the switch, a compiler
    // can warn when a new unit is not handled.
    return "";
}

} // namespace

// Gives the value as stored, unlike FileValue: an angle of 90 degrees comes out as about 1.5708,
// and a single-precision 0.7 as its widening, 0.699999988079071.
nlohmann::ordered_json ValueJson(const host::Value& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* l = std::get_if<int32_t>(&value)) return *l;
    if (const auto* r = std::get_if<TvReal>(&value)) return static_cast<double>(*r);
    if (const auto* v = std::get_if<TvVector>(&value))
        return nlohmann::ordered_json::array({static_cast<double>(v->x), static_cast<double>(v->y), static_cast<double>(v->z)});
    // The last alternative is taken without a test, so a type added to host::Value needs its own
    // branch above or std::get throws here.
    return std::get<std::string>(value);
}

nlohmann::ordered_json ParameterListJson(const host::Description& description, const host::Container& defaults)
{
    auto list = nlohmann::ordered_json::array();
    for (const host::Parameter& p : description.parameters) {
        nlohmann::ordered_json entry;
        entry["id"] = p.id;
        entry["name"] = p.name;
        entry["type"] = host::TypeName(p.type);
        const host::Value* value = defaults.Find(p.id);
        // Null is wrapped in ordered_json because both arms of the conditional need a common type.
        entry["default"] = value != nullptr ? ValueJson(*value) : nlohmann::ordered_json(nullptr);
        entry["init"] = p.init ? ValueJson(*p.init) : nlohmann::ordered_json(nullptr);
        entry["fallback"] = p.fallback ? ValueJson(*p.fallback) : nlohmann::ordered_json(nullptr);
        entry["fallback_kept"] = p.fallback_kept;
        // The bounds are in stored units like the values above, so an angle's range is in radians
        // and can be compared with its default directly.
        entry["min"] = p.min ? nlohmann::ordered_json(*p.min) : nlohmann::ordered_json(nullptr);
        entry["max"] = p.max ? nlohmann::ordered_json(*p.max) : nlohmann::ordered_json(nullptr);
        entry["unit"] = p.unit == host::Unit::None ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(UnitName(p.unit));
        entry["read_only"] = p.read_only;
        entry["group"] = p.group;
        entry["label"] = p.label;
        entry["help"] = p.help;
        list.push_back(std::move(entry));
    }
    return list;
}

namespace {

void PrintTable(const host::Description& description, const host::Container& defaults, std::ostream& out)
{
    using Row = std::vector<std::string>;
    const Row header{"ID", "NAME", "TYPE", "DEFAULT", "FALLBACK", "RANGE", "UNIT", "LABEL"};
    struct Group {
        std::string label;
        std::vector<Row> rows;
    };
    std::vector<Group> groups;
    // One entry per description group, in the same order, so that an index into description.groups
    // also serves for this list.
    for (const host::ParameterGroup& g : description.groups) groups.push_back({g.label, {}});
    std::vector<size_t> width(header.size());
    // Widths start at the headings and grow with the rows, so nothing can be printed until all
    // rows are gathered. They count characters, not bytes: the dash for a missing value is three
    // bytes but one column.
    for (size_t k = 0; k < header.size(); ++k) width[k] = static_cast<size_t>(host::Utf8Length(header[k]));

    for (const host::Parameter& p : description.parameters) {
        const host::Value* value = defaults.Find(p.id);
        Row row{std::to_string(p.id),
                p.name,
                host::TypeName(p.type),
                value != nullptr ? ShownValue(p, *value) : "\u2014",
                p.fallback        ? ShownValue(p, *p.fallback)
                : p.fallback_kept ? "kept"
                                  : "\u2014",
                ShownRange(p),
                UnitName(p.unit),
                p.label + (p.read_only ? " (read-only)" : "")};
        for (size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], static_cast<size_t>(host::Utf8Length(row[k])));
        const auto group = std::find_if(description.groups.begin(), description.groups.end(),
                                        [&](const host::ParameterGroup& g) { return g.key == p.group; });
        // The position found in description.groups picks the row list, so each parameter's group
        // must be the key of a listed group.
        groups[static_cast<size_t>(group - description.groups.begin())].rows.push_back(std::move(row));
    }

    auto print = [&](const Row& row) {
        std::string line;
        for (size_t k = 0; k < row.size(); ++k) {
            line += row[k];
            // Pads to the column width plus two blanks: a 7-character cell in a column of 12 gets
            // 7. The unsigned subtraction cannot wrap, as the width is the maximum over the header
            // and all rows. The last column needs no padding.
            if (k + 1 < row.size()) line.append(width[k] - static_cast<size_t>(host::Utf8Length(row[k])) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    };
    print(header);
    for (const Group& g : groups) {
        if (g.rows.empty()) continue;
        out << "\n" << g.label << "\n";
        for (const Row& row : g.rows) print(row);
    }
    out << "\nDEFAULT is what a new object starts with (\u2014: nothing, and the build uses its fallback).\n"
           "FALLBACK is what a build uses when the object holds no value (kept: the value of the last\n"
           "build, \u2014: the build reads none).\n"
           "Values are given in the units shown: angles in degrees (--set TREE_BRANCH_ANGLE=30, also\n"
           "30deg or 30\u00B0; 0.5rad for radians). Bools take true/false, 1/0 or on/off.\n";
}

} // namespace

void RunParams(const ParamsOptions& options, std::ostream& out)
{
    // Each bool counts as 0 or 1, and the names count once however many there are, so --values
    // with --json makes 2 and is refused.
    if (options.values + options.json + !options.names.empty() > 1)
        throw UsageError("params lists one thing at a time: give NAME..., --values or --json, not two of them");
    PluginSession session(options.plugins);
    // Leaves before an object is made, since the details are drawn from the session alone.
    if (!options.names.empty()) return PrintParameterDetails(session, options.names, out);
    host::Container defaults;
    {
        // The object is needed just long enough to take its container, and is gone when this block
        // ends; defaults stays for the printing below.
        const auto object = host::CreatePluginObject(session.type());
        if (!object) throw Failure("the Tolvo object could not be made");
        defaults = object->container();
    }
    // The values a new object starts with. A preset's values are applied on top of them here,
    // once presets exist, so that --values --preset P prints what `grow --preset P` grows.
    if (options.values) out << ParametersFileText(session.description(), defaults);
    else if (options.json) out << ParameterListJson(session.description(), defaults).dump(2) << "\n";
    else PrintTable(session.description(), defaults, out);
}

} // namespace tolvo_cli
