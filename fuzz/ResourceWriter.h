// Descriptions and string tables written back in their own text form, as a tool that edits
// them would: for checking that what the parsers give reads back the same.
#ifndef TOLVO_FUZZ_RESOURCEWRITER_H
#define TOLVO_FUZZ_RESOURCEWRITER_H

#include <cmath>
#include <string>

#include "host/io/NumberText.h"
#include "host/plugin/Description.h"
#include "host/plugin/StringTable.h"

namespace tolvo_fuzz {

inline std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string WriteStringTable(const host::StringTable& table)
{
    std::string out = "STRINGTABLE " + table.language + "\n";
    for (const auto& [id, text] : table.strings) out += std::to_string(id) + " " + Quoted(text) + "\n";
    return out;
}

constexpr double kDegree = host::kRadiansPerDegree;

// The degrees whose product with the degree reads `radians`, or the nearest quotient when no
// double does.
inline double DegreesFor(double radians)
{
    double d = radians / kDegree;
    double candidate = d;
    for (int step = 0; step < 8; ++step) {
        if (candidate * kDegree == radians) return candidate;
        candidate = std::nextafter(candidate, candidate * kDegree < radians ? INFINITY : -INFINITY);
    }
    return d;
}

inline const char* TypeWord(host::ValueType type)
{
    switch (type) {
    case host::ValueType::Bool: return "BOOL";
    case host::ValueType::Long: return "LONG";
    case host::ValueType::Real: return "REAL";
    case host::ValueType::Vector: return "VECTOR";
    case host::ValueType::String: return "STRING";
    }
    return "?";
}

// Every group in order, each followed by its parameters (a parameter belongs to the group
// above it, so the file's order is kept).
inline std::string WriteDescription(const host::Description& d)
{
    std::string out = "DESCRIPTION " + d.name + "\n";
    for (const host::ParameterGroup& g : d.groups) {
        out += "GROUP " + g.key + " " + Quoted(g.label) + "\n";
        for (const host::Parameter& p : d.parameters) {
            if (p.group != g.key) continue;
            out += std::string(TypeWord(p.type)) + " " + std::to_string(p.id) + " " + p.name;
            if (p.unit == host::Unit::Degree) out += " UNIT DEGREE";
            if (p.unit == host::Unit::Length) out += " UNIT LENGTH";
            if (p.min) {
                const bool degrees = p.unit == host::Unit::Degree;
                out += " RANGE " + host::io::ShortestText(degrees ? DegreesFor(*p.min) : *p.min) + " " +
                       host::io::ShortestText(degrees ? DegreesFor(*p.max) : *p.max);
            }
            if (p.read_only) out += " READONLY";
            out += " LABEL " + Quoted(p.label) + " HELP " + Quoted(p.help) + "\n";
        }
    }
    return out;
}

} // namespace tolvo_fuzz

#endif
