/*
 * Reads the unit and height arguments of the command line and converts them to the host's
 * centimetres. Text that does not match is thrown as a UsageError quoting an excerpt of it, so
 * callers receive only usable values.
 */
#include "app/Units.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/CliError.h"
#include "app/Excerpt.h"

namespace tolvo_cli {

FileUnits UnitsFromText(const std::string& text)
{
    if (text == "m") return FileUnits::Metres;
    if (text == "cm") return FileUnits::Centimetres;
    throw UsageError("--units takes m (metres, as glTF and most 3D tools have it) or cm (the host's unit), not '" +
                     Excerpt(text) + "'");
}

double HostUnitsPer(FileUnits units) { return units == FileUnits::Metres ? 100.0 : 1.0; }

double HeightFromText(const std::string& text)
{
    const auto refuse = [&]() -> double {
        throw UsageError("--height takes a height with its unit, such as 12m or 850cm, not '" + Excerpt(text) + "'");
    };
    // Splits at the trailing letters: "12.5 m" gives the unit "m" and the number "12.5 ", whose
    // space is then dropped.
    size_t end = text.size();
    while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
    const std::string unit = text.substr(end);
    std::string number = text.substr(0, end);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    double per = 0;
    if (unit == "m") per = 100;
    else if (unit == "cm") per = 1;
    else return refuse();
    // strtod alone would also take signs, exponents, hexadecimal and "inf"; this leaves digits and
    // points.
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return refuse();
    char* stop = nullptr;
    const double value = std::strtod(number.c_str(), &stop);
    // Refuses "1.2.3", where strtod stops at the second point.
    if (stop != number.c_str() + number.size() || !std::isfinite(value)) return refuse();
    if (!(value > 0)) throw UsageError("--height is to be above 0, not '" + Excerpt(text) + "'");
    const double centimetres = value * per;
    if (centimetres > 1e8) throw UsageError("--height of at most 1000 km, not '" + Excerpt(text) + "'");
    return centimetres;
}

} // namespace tolvo_cli
