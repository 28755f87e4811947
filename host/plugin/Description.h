// A plug-in's description: the parameters of an object type, read from
// res/description/<name>.res (the format is explained at the top of each such file).
#ifndef TOLVO_HOST_DESCRIPTION_H
#define TOLVO_HOST_DESCRIPTION_H

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/model/Container.h"

namespace host {

// Radians in a degree, and degrees in a radian: what a parameter of UNIT DEGREE is shown in.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

enum class Unit { None, Degree, Length };

struct Parameter {
    int32_t id = 0;
    std::string name; // TREE_LEVELS
    ValueType type = ValueType::Long;
    std::string label; // shown in the panel
    std::string help;
    std::string group; // key of its group
    Unit unit = Unit::None;
    // In stored units (radians for angles); only for Long and Real.
    std::optional<double> min, max;
    bool read_only = false;
    std::string edition; // the one edition that has it ("2.00"); empty: every edition
    // What the plug-in's Init writes into a new object, in this edition; none: nothing.
    std::optional<Value> init;
    // What a build uses when the object holds no value, in this edition; none: the build reads
    // no value, or, with fallback_kept, the value the last build left in the record.
    std::optional<Value> fallback;
    bool fallback_kept = false;
    // Where a build copies the value, in this edition: "Tolvo" or "TolvoRoots" (the field of
    // the same name in the tree's or the roots' record), "loose" (the loose value of that name);
    // empty: nowhere.
    std::string into;
};

struct ParameterGroup {
    std::string key;
    std::string label;
};

struct Description {
    std::string name;
    std::vector<ParameterGroup> groups;
    std::vector<Parameter> parameters; // in the file's order
    // The file's parameters of other editions, in its order. They are not this edition's and
    // no lookup above finds them; they are kept so that a request for one can be answered
    // with what it is rather than as a misspelt name.
    std::vector<Parameter> other_editions;

    const Parameter* Find(int32_t id) const;
    // Matched without regard to case.
    const Parameter* FindByName(std::string_view name) const;
    // A parameter of another edition, matched without regard to case.
    const Parameter* FindInOtherEdition(std::string_view name) const;
};

// Parses a description for `edition` ("2.00" or "1.20"); parameters of another edition go to
// other_editions. INIT_IN, FALLBACK_IN and INTO_IN of `edition` replace INIT, FALLBACK and
// INTO; those of the other edition are checked and left out. On an error answers nothing and says, in `error`, "<file>:<line>: <what>".
std::optional<Description> ParseDescription(std::string_view text, std::string_view file_name, std::string_view edition,
                                            std::string* error);

// Reads and parses a description file.
std::optional<Description> LoadDescription(const std::string& path, std::string_view edition, std::string* error);

// The edition this host was built for: "2.00" or "1.20".
std::string_view HostEdition();

} // namespace host

#endif
