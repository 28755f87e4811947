#include "host/plugin/Description.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>
#include <variant>

#include "host/plugin/ResourceText.h"
#include "host/model/Text.h"

namespace host {

const Parameter* Description::Find(int32_t id) const
{
    for (const Parameter& p : parameters)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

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


} // namespace

const Parameter* Description::FindByName(std::string_view n) const
{
    for (const Parameter& p : parameters)
        if (SameIgnoringAsciiCase(p.name, n)) return &p;
    return nullptr;
}

const Parameter* Description::FindInOtherEdition(std::string_view n) const
{
    for (const Parameter& p : other_editions)
        if (SameIgnoringAsciiCase(p.name, n)) return &p;
    return nullptr;
}

namespace {

const char* const kEditions[] = {"2.00", "1.20"};

bool IsEdition(std::string_view s) { return s == kEditions[0] || s == kEditions[1]; }

// An INIT or FALLBACK value of a parameter of `type`, written as stored; false with the
// reason when it is none.
bool ParseTableValue(const Token& token, ValueType type, Value& value, std::string& what)
{
    const std::string& t = token.text;
    if (token.quoted) {
        what = "a value is written without quotes";
        return false;
    }
    switch (type) {
    case ValueType::Bool:
        if (t == "true" || t == "false") {
            value = t == "true";
            return true;
        }
        what = "'" + t + "' is no BOOL value (true or false)";
        return false;
    case ValueType::Long: {
        int32_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec == std::errc() && end == t.data() + t.size()) {
            value = v;
            return true;
        }
        what = "'" + t + "' is no LONG value (a whole number within 32 bits)";
        return false;
    }
    case ValueType::Real:
        if (const auto v = ParseNumber(t)) {
            value = static_cast<TvReal>(*v);
            return true;
        }
        what = "'" + t + "' is no REAL value (a finite number)";
        return false;
    default: what = "only BOOL, LONG and REAL parameters take INIT, FALLBACK and INTO"; return false;
    }
}

// What a parameter line says beyond its type, ID and name, gathered by ParseAttributes.
struct Attributes {
    bool has_label = false, has_help = false;
    bool has_fallback = false;
    bool has_start = false;
    bool has_into = false;
};

class AttributeParser {
public:
    AttributeParser(Parameter& p, const std::vector<Token>& tokens, std::string_view edition)
        : p_(p), tokens_(tokens), edition_(edition)
    {}

    // Reads every attribute from token 3 on; false with the reason on the first one that is wrong.
    bool Parse(std::string& what)
    {
        for (k_ = 3; k_ < tokens_.size(); ++k_) {
            if (tokens_[k_].quoted) return Fail(what, "text without an attribute before it");
            const std::string& attr = tokens_[k_].text;
            bool ok = false;
            if (attr == "LABEL" || attr == "HELP") ok = Text(attr, what);
            else if (attr == "UNIT") ok = UnitOf(what);
            else if (attr == "RANGE") ok = Range(what);
            else if (attr == "READONLY") ok = (p_.read_only = true);
            else if (attr == "EDITION") ok = Edition(what);
            else if (attr == "INIT" || attr == "FALLBACK" || attr == "INTO" || attr == "START")
                ok = TableEntry(attr, false, what);
            else if (attr == "INIT_IN" || attr == "FALLBACK_IN" || attr == "INTO_IN" || attr == "START_IN")
                ok = TableEntry(attr.substr(0, attr.size() - 3), true, what);
            else return Fail(what, "unknown attribute '" + attr + "'");
            if (!ok) return false;
        }
        return Check(what);
    }

private:
    bool Fail(std::string& what, std::string message)
    {
        what = std::move(message);
        return false;
    }
    bool Need(size_t n) const { return k_ + n < tokens_.size(); }

    bool Text(const std::string& attr, std::string& what)
    {
        if (!Need(1) || !tokens_[k_ + 1].quoted) return Fail(what, attr + " takes a text in quotes");
        (attr == "LABEL" ? p_.label : p_.help) = tokens_[++k_].text;
        (attr == "LABEL" ? seen_.has_label : seen_.has_help) = true;
        return true;
    }

    bool UnitOf(std::string& what)
    {
        if (!Need(1)) return Fail(what, "UNIT takes DEGREE or LENGTH");
        const std::string& u = tokens_[++k_].text;
        if (u == "DEGREE") p_.unit = Unit::Degree;
        else if (u == "LENGTH") p_.unit = Unit::Length;
        else return Fail(what, "unknown unit '" + u + "' (DEGREE or LENGTH)");
        return true;
    }

    bool Range(std::string& what)
    {
        if (p_.type != ValueType::Long && p_.type != ValueType::Real) return Fail(what, "only LONG and REAL take a RANGE");
        if (!Need(2)) return Fail(what, "RANGE takes a minimum and a maximum");
        const auto lo = ParseNumber(tokens_[k_ + 1].text);
        const auto hi = ParseNumber(tokens_[k_ + 2].text);
        if (!lo || !hi || tokens_[k_ + 1].quoted || tokens_[k_ + 2].quoted) return Fail(what, "RANGE takes two numbers");
        if (*lo > *hi) return Fail(what, "the minimum of RANGE is above its maximum");
        if (p_.type == ValueType::Long &&
            (*lo != std::trunc(*lo) || *hi != std::trunc(*hi) || *lo < INT32_MIN || *hi > INT32_MAX))
            return Fail(what, "the RANGE of a LONG takes whole numbers");
        p_.min = *lo;
        p_.max = *hi;
        k_ += 2;
        return true;
    }

    bool Edition(std::string& what)
    {
        if (!Need(1)) return Fail(what, "EDITION takes an edition such as 2.00");
        p_.edition = tokens_[++k_].text;
        if (!IsEdition(p_.edition)) return Fail(what, "unknown edition '" + p_.edition + "' (2.00 or 1.20)");
        return true;
    }

    // INIT, FALLBACK, INTO or START with its value, for every edition or (for_edition) for the one
    // named before the value. A value for this edition replaces one for every edition, in
    // whatever order they stand.
    bool TableEntry(const std::string& attr, bool for_edition, std::string& what)
    {
        std::string edition;
        if (for_edition) {
            if (!Need(2)) return Fail(what, attr + "_IN takes an edition and a value");
            edition = tokens_[++k_].text;
            if (!IsEdition(edition)) return Fail(what, "unknown edition '" + edition + "' (2.00 or 1.20)");
        } else if (!Need(1)) {
            return Fail(what, attr + " takes a value");
        }
        const Token& token = tokens_[++k_];
        const bool applies = for_edition ? edition == edition_ : !HasOverride(attr);
        if (attr == "INTO") {
            if (token.quoted || (token.text != "Tolvo" && token.text != "TolvoRoots" && token.text != "loose"))
                return Fail(what, "INTO takes Tolvo, TolvoRoots or loose, not '" + token.text + "'");
            seen_.has_into = true;
            if (applies) p_.into = token.text;
            return true;
        }
        if (attr == "FALLBACK") {
            seen_.has_fallback = true;
            if (!token.quoted && token.text == "KEPT") {
                if (applies) {
                    p_.fallback.reset();
                    p_.fallback_kept = true;
                }
                return true;
            }
        }
        Value value;
        if (!ParseTableValue(token, p_.type, value, what)) return false;
        if (attr == "START") {
            seen_.has_start = true;
            return true; // the plug-in's own business: the host only checks it
        }
        if (!applies) return true;
        if (attr == "INIT") {
            p_.init = value;
        } else {
            p_.fallback = value;
            p_.fallback_kept = false;
        }
        return true;
    }

    // Whether the line holds ATTR_IN for this edition anywhere.
    bool HasOverride(const std::string& attr) const
    {
        const std::string in = attr + "_IN";
        for (size_t i = 3; i + 1 < tokens_.size(); ++i)
            if (!tokens_[i].quoted && tokens_[i].text == in && tokens_[i + 1].text == edition_) return true;
        return false;
    }

    bool Check(std::string& what)
    {
        if (!seen_.has_label || !seen_.has_help) return Fail(what, p_.name + " needs a LABEL and a HELP");
        if (p_.unit == Unit::Degree && p_.type != ValueType::Real) return Fail(what, "only a REAL can be an angle");
        if (p_.unit == Unit::Degree && p_.min) {
            *p_.min *= kRadiansPerDegree;
            *p_.max *= kRadiansPerDegree;
        }
        if (!p_.into.empty() && !seen_.has_fallback) return Fail(what, p_.name + " is copied INTO a record but has no FALLBACK");
        if (seen_.has_start && !seen_.has_into) return Fail(what, p_.name + " has a START but is copied INTO no record");
        if (p_.init && p_.min) {
            const double v = std::visit(
                [](auto x) -> double {
                    if constexpr (std::is_arithmetic_v<decltype(x)>) return static_cast<double>(x);
                    else return 0.0;
                },
                *p_.init);
            if (v < *p_.min || v > *p_.max) return Fail(what, "the INIT value of " + p_.name + " lies outside its RANGE");
        }
        return true;
    }

    Parameter& p_;
    const std::vector<Token>& tokens_;
    std::string_view edition_;
    size_t k_ = 3;
    Attributes seen_;
};

// The parts of a description read so far, and the names and IDs it has used.
struct DescriptionSoFar {
    Description d;
    std::set<int32_t> ids;
    std::set<std::string> names, group_keys;
};

// One GROUP statement.
bool ParseGroup(const std::vector<Token>& tokens, DescriptionSoFar& so_far, std::string& what)
{
    if (tokens.size() != 3 || tokens[1].quoted || !IsIdentifier(tokens[1].text, false) || !tokens[2].quoted) {
        what = "GROUP takes a key and a label in quotes";
        return false;
    }
    if (!so_far.group_keys.insert(tokens[1].text).second) {
        what = "group '" + tokens[1].text + "' is defined twice";
        return false;
    }
    so_far.d.groups.push_back({tokens[1].text, tokens[2].text});
    return true;
}

// One parameter statement of `type`.
bool ParseParameter(ValueType type, const std::vector<Token>& tokens, std::string_view edition, DescriptionSoFar& so_far,
                    std::string& what)
{
    const std::string& head = tokens[0].text;
    if (so_far.d.groups.empty()) {
        what = "a parameter must follow a GROUP statement";
        return false;
    }
    if (tokens.size() < 3) {
        what = head + " takes an ID and a name";
        return false;
    }
    Parameter p;
    p.type = type;
    p.group = so_far.d.groups.back().key;
    const auto id = ParseId(tokens[1], 1);
    if (!id) {
        what = "'" + tokens[1].text + "' is not a parameter ID (a whole number from 1, without leading zeros)";
        return false;
    }
    p.id = *id;
    if (tokens[2].quoted || !IsIdentifier(tokens[2].text, true)) {
        what = "'" + tokens[2].text + "' is not a parameter name (capitals, digits and _)";
        return false;
    }
    p.name = tokens[2].text;
    if (!AttributeParser(p, tokens, edition).Parse(what)) return false;
    if (!so_far.ids.insert(p.id).second) {
        what = "parameter ID " + std::to_string(p.id) + " is used twice";
        return false;
    }
    if (!so_far.names.insert(p.name).second) {
        what = "parameter name " + p.name + " is used twice";
        return false;
    }
    if (p.edition.empty() || p.edition == edition) so_far.d.parameters.push_back(std::move(p));
    else so_far.d.other_editions.push_back(std::move(p));
    return true;
}

// One statement of any kind.
bool ParseStatement(const std::vector<Token>& tokens, std::string_view edition, DescriptionSoFar& so_far, std::string& what)
{
    const std::string& head = tokens[0].text;
    if (tokens[0].quoted) {
        what = "a statement must begin with a word, not a text";
        return false;
    }
    Description& d = so_far.d;
    if (head == "DESCRIPTION") {
        if (!d.name.empty()) what = "a second DESCRIPTION statement";
        else if (tokens.size() != 2 || !IsIdentifier(tokens[1].text, false)) what = "DESCRIPTION takes one name";
        else d.name = tokens[1].text;
        return what.empty();
    }
    if (d.name.empty()) {
        what = "the file must begin with DESCRIPTION <name>";
        return false;
    }
    if (head == "GROUP") return ParseGroup(tokens, so_far, what);
    if (const auto type = ParseType(head)) return ParseParameter(*type, tokens, edition, so_far, what);
    what = "unknown statement '" + head + "'";
    return false;
}

} // namespace

std::optional<Description> ParseDescription(std::string_view text, std::string_view file_name, std::string_view edition,
                                            std::string* error)
{
    DescriptionSoFar so_far;
    size_t line_no = 0;
    std::string what;
    auto fail = [&](const std::string& message) -> std::optional<Description> {
        if (error != nullptr) *error = std::string(file_name) + ":" + std::to_string(line_no) + ": " + message;
        return std::nullopt;
    };

    size_t start = 0;
    std::vector<Token> tokens;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        ++line_no;
        start = end + 1;
        // Line by line, so that the error names the line to mend: no UTF-8 sequence spans a
        // line break.
        if (!IsUtf8(line)) return fail("this line is not UTF-8 text");
        tokens.clear();
        if (!Tokenize(line, tokens, what)) return fail(what);
        if (!tokens.empty() && !ParseStatement(tokens, edition, so_far, what)) return fail(what);
        if (end == text.size()) break;
    }
    if (so_far.d.name.empty()) {
        line_no = std::max<size_t>(line_no, 1);
        return fail("the file holds no DESCRIPTION statement");
    }
    return std::move(so_far.d);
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
