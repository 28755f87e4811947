// The units of the files tolvo writes. The host's unit is the centimetre; glTF's, and every
// usual OBJ reader's, is the metre, so the glTF and OBJ files are written in metres unless
// --units cm asks for the host's unit. --height scales the whole tree to a height.
#ifndef TOLVO_APP_UNITS_H
#define TOLVO_APP_UNITS_H

#include <optional>
#include <string>

namespace tolvo_cli {

enum class FileUnits { Metres, Centimetres };

// The unit a --units value names: "m" (metres) or "cm" (the host's centimetres); throws a
// usage CliError for anything else.
FileUnits UnitsFromText(const std::string& text);

// Host units (centimetres) per unit of a file.
double HostUnitsPer(FileUnits units);

// A --height value in centimetres: a positive number with the unit m or cm ("12m", "850cm",
// "3.5 m"); throws a usage CliError for anything else.
double HeightFromText(const std::string& text);

} // namespace tolvo_cli

#endif
