#include "app/ParameterValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "app/CliError.h"
#include "app/Excerpt.h"
#include "host/io/NumberText.h"
#include "host/model/Text.h"

namespace tolvo_cli {

namespace {

using host::Parameter;
using host::Unit;
using host::Value;
using host::ValueType;

// One degree in radians, as the description converts its ranges.
constexpr double kDegree = host::kRadiansPerDegree;

std::string Lower(std::string_view s) { return host::AsciiLower(s); }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<double> Number(std::string_view s)
{
    s = Trimmed(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Significant digits for people: ten, or seven where the host's reals are single precision,
// so that an angle stored as a float still reads 42 degrees.
constexpr int kShownDigits = sizeof(TvReal) == sizeof(float) ? 7 : 10;

// Degrees as people read them.
std::string Degrees(double radians)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", kShownDigits, radians * host::kDegreesPerRadian);
    return std::string(text) + "\u00B0";
}

std::string Plain(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", kShownDigits, value);
    return text;
}

std::string Shown(const Parameter& p, double value)
{
    if (p.unit == Unit::Degree) return Degrees(value);
    if (p.type == ValueType::Long && std::fabs(value) < 1e18 && value == std::trunc(value))
        return std::to_string(static_cast<long long>(value));
    return Plain(value);
}

CliError Wrong(const Parameter& p, std::string_view given)
{
    std::string what;
    switch (p.type) {
    case ValueType::Bool: what = "takes true or false (also 1/0 or on/off)"; break;
    case ValueType::Long: what = "takes a whole number"; break;
    case ValueType::Real:
        what = p.unit == Unit::Degree
                   ? "takes an angle in degrees (30, 30deg or 30\u00B0), or in radians with the suffix rad (0.5rad)"
                   : "takes a number";
        break;
    case ValueType::Vector: what = "takes three numbers x,y,z"; break;
    case ValueType::String: what = "takes a text"; break;
    }
    return UsageError(p.name + " " + what + ", not '" + Excerpt(given) + "'");
}

// `value` is in stored units (radians for an angle); `in_radians` says whether the user gave
// radians, which the message then repeats beside the degrees it shows.
void CheckRange(const Parameter& p, double value, bool in_radians)
{
    if (!p.min || !p.max) return;
    if (value >= *p.min && value <= *p.max) return;
    std::string given = Shown(p, value);
    if (p.unit == Unit::Degree && in_radians) given += " (" + Plain(value) + " radians)";
    throw UsageError(p.name + " takes " + (p.unit == Unit::Degree ? "an angle" : "a value") + " from " + ShownRange(p) +
                     ", not " + given);
}

Value Checked(const Parameter& p, double value, std::string_view given, bool in_radians = false)
{
    if (p.type == ValueType::Long) {
        if (value != std::trunc(value)) throw Wrong(p, given);
        CheckRange(p, value, in_radians);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) throw Wrong(p, given);
        return static_cast<int32_t>(value);
    }
    CheckRange(p, value, in_radians);
    const auto real = static_cast<TvReal>(value);
    if (!std::isfinite(real)) throw Wrong(p, given);
    return real;
}

// A real as the user means it: for an angle, degrees unless the suffix rad says radians.
// The degrees are turned into radians with the same product the description's range was
// converted with, so that 180 is inside a range that ends at 180 degrees.
Value CheckedReal(const Parameter& p, double number, std::string_view given, bool radians)
{
    if (p.unit == Unit::Degree && !radians) return Checked(p, number * kDegree, given);
    return Checked(p, number, given, p.unit == Unit::Degree);
}

enum class AngleSuffix { None, Degrees, Radians };

// Splits "30deg", "30\u00B0" or "0.5rad" (any case, blanks allowed before the suffix) into the
// number's text and its suffix.
AngleSuffix SplitSuffix(std::string_view& t)
{
    const std::string l = Lower(t);
    const auto ends = [&](std::string_view suffix) {
        return l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    for (const auto& [suffix, kind] : {std::pair<std::string_view, AngleSuffix>{"deg", AngleSuffix::Degrees},
                                       {"\u00B0", AngleSuffix::Degrees},
                                       {"rad", AngleSuffix::Radians}}) {
        if (ends(suffix)) {
            t.remove_suffix(suffix.size());
            return kind;
        }
    }
    return AngleSuffix::None;
}

void CheckSettable(const Parameter& p)
{
    if (p.read_only) throw UsageError(p.name + " is written by the object itself and cannot be set");
}

} // namespace

Value ValueFromText(const Parameter& p, std::string_view text)
{
    CheckSettable(p);
    const std::string_view t = Trimmed(text);
    switch (p.type) {
    case ValueType::Bool: {
        const std::string l = Lower(t);
        if (l == "true" || l == "1" || l == "on") return true;
        if (l == "false" || l == "0" || l == "off") return false;
        throw Wrong(p, text);
    }
    case ValueType::Long: {
        int64_t whole = 0;
        std::string_view digits = t;
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size())
            return Checked(p, static_cast<double>(whole), text);
        // A whole number written with a point (5.0) is still a whole number.
        if (const auto number = Number(t)) return Checked(p, *number, text);
        throw Wrong(p, text);
    }
    case ValueType::Real: {
        std::string_view number_text = t;
        const AngleSuffix suffix = SplitSuffix(number_text);
        if (suffix != AngleSuffix::None && p.unit != Unit::Degree)
            throw UsageError(p.name + " is no angle and takes a plain number, not '" + Excerpt(text) + "'");
        const auto number = Number(number_text);
        if (!number) throw Wrong(p, text);
        return CheckedReal(p, *number, text, suffix == AngleSuffix::Radians);
    }
    case ValueType::Vector: {
        double v[3];
        std::string_view rest = t;
        for (int k = 0; k < 3; ++k) {
            const size_t comma = rest.find(',');
            if ((k < 2) != (comma != std::string_view::npos)) throw Wrong(p, text);
            const auto number = Number(rest.substr(0, comma));
            if (!number) throw Wrong(p, text);
            v[k] = *number;
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        return TvVector{static_cast<TvReal>(v[0]), static_cast<TvReal>(v[1]), static_cast<TvReal>(v[2])};
    }
    case ValueType::String: return std::string(text);
    }
    throw Wrong(p, text);
}

Value ValueFromJson(const Parameter& p, const nlohmann::ordered_json& json)
{
    CheckSettable(p);
    if (json.is_string()) return ValueFromText(p, json.get<std::string>());
    const std::string given = json.dump();
    switch (p.type) {
    case ValueType::Bool:
        if (json.is_boolean()) return json.get<bool>();
        if (json.is_number() && (json.get<double>() == 0 || json.get<double>() == 1)) return json.get<double>() == 1;
        throw Wrong(p, given);
    case ValueType::Long:
        if (!json.is_number()) throw Wrong(p, given);
        return Checked(p, json.get<double>(), given);
    case ValueType::Real:
        if (!json.is_number()) throw Wrong(p, given);
        return CheckedReal(p, json.get<double>(), given, false);
    case ValueType::Vector:
        if (!json.is_array() || json.size() != 3 || !json[0].is_number() || !json[1].is_number() || !json[2].is_number())
            throw Wrong(p, given);
        return TvVector{json[0].get<TvReal>(), json[1].get<TvReal>(), json[2].get<TvReal>()};
    case ValueType::String: throw Wrong(p, given);
    }
    throw Wrong(p, given);
}

std::string ShownValue(const Parameter& p, const Value& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* l = std::get_if<int32_t>(&value)) return std::to_string(*l);
    // Reals in the shortest form that reads back to the value as the host holds it: a single-
    // precision 0.7 shows as 0.7, not as the digits of its widening to double.
    if (const auto* r = std::get_if<TvReal>(&value)) return p.unit == Unit::Degree ? Degrees(*r) : host::io::ShortestText(*r);
    if (const auto* v = std::get_if<TvVector>(&value))
        return host::io::ShortestText(v->x) + "," + host::io::ShortestText(v->y) + "," + host::io::ShortestText(v->z);
    return "\"" + std::get<std::string>(value) + "\"";
}

namespace {

// The shortest degrees that --set or a parameters file turns back into exactly `radians`;
// nothing when no decimal number of degrees does (then the value is written in radians).
std::optional<double> DegreesFor(TvReal radians)
{
    const double exact = static_cast<double>(radians) / kDegree;
    const auto reads_back = [&](double degrees) { return static_cast<TvReal>(degrees * kDegree) == radians; };
    for (int digits = 1; digits <= 17; ++digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", digits, exact);
        const double degrees = std::strtod(text, nullptr);
        if (reads_back(degrees)) return degrees;
    }
    // The neighbours of the quotient: the product of one of them may round to the value where
    // the quotient's own does not.
    double up = exact, down = exact;
    for (int step = 0; step < 4; ++step) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        if (reads_back(up)) return up;
        if (reads_back(down)) return down;
    }
    return std::nullopt;
}

double Widened(TvReal value) { return std::strtod(host::io::ShortestText(value).c_str(), nullptr); }

// A whole number as one (115, not 115.0): it reads back to the same double. Not -0, which
// would read back as 0.
nlohmann::ordered_json FileNumber(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value)))
        return static_cast<int64_t>(value);
    return value;
}

} // namespace

nlohmann::ordered_json FileValue(const Parameter& p, const Value& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* l = std::get_if<int32_t>(&value)) return *l;
    if (const auto* r = std::get_if<TvReal>(&value)) {
        if (!std::isfinite(*r)) return nullptr;
        if (p.unit != Unit::Degree) return FileNumber(Widened(*r));
        if (const auto degrees = DegreesFor(*r)) return FileNumber(*degrees);
        return host::io::ShortestText(*r) + "rad";
    }
    if (const auto* v = std::get_if<TvVector>(&value))
        return nlohmann::ordered_json::array({FileNumber(Widened(v->x)), FileNumber(Widened(v->y)), FileNumber(Widened(v->z))});
    return std::get<std::string>(value);
}

std::string ShownRange(const Parameter& p)
{
    if (!p.min || !p.max) return {};
    return Shown(p, *p.min) + " to " + Shown(p, *p.max);
}

} // namespace tolvo_cli
