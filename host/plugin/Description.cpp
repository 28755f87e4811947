#include "Description.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "ResourceText.h"
#include "model/Text.h"

namespace host {

const Parameter* Description::Find(int32_t id) const
{
    for (const Parameter& p : parameters)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

bool SameWithoutCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool IsIdentifier(std::string_view s, bool upper_only)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isdigit(u) || c == '_' || (upper_only ? std::isupper(u) : std::isalpha(u)))) return false;
    }
    return true;
}

std::optional<double> ParseNumber(std::string_view s)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<ValueType> ParseType(std::string_view s)
{
    if (s == "BOOL") return ValueType::Bool;
    if (s == "LONG") return ValueType::Long;
    if (s == "REAL") return ValueType::Real;
    if (s == "VECTOR") return ValueType::Vector;
    if (s == "STRING") return ValueType::String;
    return std::nullopt;
}

constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

const Parameter* Description::FindByName(std::string_view n) const
{
    for (const Parameter& p : parameters)
        if (SameWithoutCase(p.name, n)) return &p;
    return nullptr;
}

const Parameter* Description::FindInOtherEdition(std::string_view n) const
{
    for (const Parameter& p : other_editions)
        if (SameWithoutCase(p.name, n)) return &p;
    return nullptr;
}

std::optional<Description> ParseDescription(std::string_view text, std::string_view file_name,
                                            std::string_view edition, std::string* error)
{
    Description d;
    std::set<int32_t> ids;
    std::set<std::string> names, group_keys;
    size_t line_no = 0;
    std::string what;
    auto fail = [&](const std::string& message) -> std::optional<Description> {
        if (error != nullptr) *error = std::string(file_name) + ":" + std::to_string(line_no) + ": " + message;
        return std::nullopt;
    };

    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        ++line_no;
        start = end + 1;
        // Line by line, so that the error names the line to mend: no UTF-8 sequence spans a
        // line break.
        if (!IsUtf8(line)) return fail("this line is not UTF-8 text");
        std::vector<Token> tokens;
        if (!Tokenize(line, tokens, what)) return fail(what);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string& head = tokens[0].text;
        if (tokens[0].quoted) return fail("a statement must begin with a word, not a text");

        if (head == "DESCRIPTION") {
            if (!d.name.empty()) return fail("a second DESCRIPTION statement");
            if (tokens.size() != 2 || !IsIdentifier(tokens[1].text, false)) return fail("DESCRIPTION takes one name");
            d.name = tokens[1].text;
        } else if (d.name.empty()) {
            return fail("the file must begin with DESCRIPTION <name>");
        } else if (head == "GROUP") {
            if (tokens.size() != 3 || tokens[1].quoted || !IsIdentifier(tokens[1].text, false) || !tokens[2].quoted)
                return fail("GROUP takes a key and a label in quotes");
            if (!group_keys.insert(tokens[1].text).second) return fail("group '" + tokens[1].text + "' is defined twice");
            d.groups.push_back({tokens[1].text, tokens[2].text});
        } else if (const auto type = ParseType(head)) {
            if (d.groups.empty()) return fail("a parameter must follow a GROUP statement");
            if (tokens.size() < 3) return fail(head + " takes an ID and a name");
            Parameter p;
            p.type = *type;
            p.group = d.groups.back().key;
            const std::string& id_text = tokens[1].text;
            const auto id = ParseId(tokens[1], 1);
            if (!id) return fail("'" + id_text + "' is not a parameter ID (a whole number from 1, without leading zeros)");
            p.id = *id;
            if (tokens[2].quoted || !IsIdentifier(tokens[2].text, true))
                return fail("'" + tokens[2].text + "' is not a parameter name (capitals, digits and _)");
            p.name = tokens[2].text;
            bool has_label = false, has_help = false;
            for (size_t k = 3; k < tokens.size(); ++k) {
                const std::string& attr = tokens[k].text;
                auto need = [&](size_t n) { return k + n < tokens.size(); };
                if (tokens[k].quoted) return fail("text without an attribute before it");
                if (attr == "LABEL" || attr == "HELP") {
                    if (!need(1) || !tokens[k + 1].quoted) return fail(attr + " takes a text in quotes");
                    (attr == "LABEL" ? p.label : p.help) = tokens[++k].text;
                    (attr == "LABEL" ? has_label : has_help) = true;
                } else if (attr == "UNIT") {
                    if (!need(1)) return fail("UNIT takes DEGREE or LENGTH");
                    const std::string& u = tokens[++k].text;
                    if (u == "DEGREE") p.unit = Unit::Degree;
                    else if (u == "LENGTH") p.unit = Unit::Length;
                    else return fail("unknown unit '" + u + "' (DEGREE or LENGTH)");
                } else if (attr == "RANGE") {
                    if (p.type != ValueType::Long && p.type != ValueType::Real) return fail("only LONG and REAL take a RANGE");
                    if (!need(2)) return fail("RANGE takes a minimum and a maximum");
                    const auto lo = ParseNumber(tokens[k + 1].text);
                    const auto hi = ParseNumber(tokens[k + 2].text);
                    if (!lo || !hi || tokens[k + 1].quoted || tokens[k + 2].quoted) return fail("RANGE takes two numbers");
                    if (*lo > *hi) return fail("the minimum of RANGE is above its maximum");
                    if (p.type == ValueType::Long && (*lo != std::trunc(*lo) || *hi != std::trunc(*hi) ||
                                                      *lo < INT32_MIN || *hi > INT32_MAX))
                        return fail("the RANGE of a LONG takes whole numbers");
                    p.min = *lo;
                    p.max = *hi;
                    k += 2;
                } else if (attr == "READONLY") {
                    p.read_only = true;
                } else if (attr == "EDITION") {
                    if (!need(1)) return fail("EDITION takes an edition such as 2.00");
                    p.edition = tokens[++k].text;
                    if (p.edition != "2.00" && p.edition != "1.20")
                        return fail("unknown edition '" + p.edition + "' (2.00 or 1.20)");
                } else {
                    return fail("unknown attribute '" + attr + "'");
                }
            }
            if (!has_label || !has_help) return fail(p.name + " needs a LABEL and a HELP");
            if (p.unit == Unit::Degree && p.type != ValueType::Real) return fail("only a REAL can be an angle");
            if (p.unit == Unit::Degree && p.min) {
                *p.min *= kDegree;
                *p.max *= kDegree;
            }
            if (!ids.insert(p.id).second) return fail("parameter ID " + std::to_string(p.id) + " is used twice");
            if (!names.insert(p.name).second) return fail("parameter name " + p.name + " is used twice");
            if (p.edition.empty() || p.edition == edition) d.parameters.push_back(std::move(p));
            else d.other_editions.push_back(std::move(p));
        } else {
            return fail("unknown statement '" + head + "'");
        }
        if (end == text.size()) break;
    }
    if (d.name.empty()) {
        line_no = std::max<size_t>(line_no, 1);
        return fail("the file holds no DESCRIPTION statement");
    }
    return d;
}

std::optional<Description> LoadDescription(const std::string& path, std::string_view edition, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseDescription(text.str(), path, edition, error);
}

std::string_view HostEdition() { return TOLVO_EDITION == 120 ? "1.20" : "2.00"; }

} // namespace host
