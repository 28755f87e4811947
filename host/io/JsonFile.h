// Reading a JSON file, with errors that name the file and the line.
#ifndef TOLVO_HOST_IO_JSONFILE_H
#define TOLVO_HOST_IO_JSONFILE_H

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host::io {

// The parsed file, its members in the file's order. Nothing, with "<file>: cannot be read:
// <reason>", "<file>:<line>:<column>: <what>" or, for a number too large for a double,
// "<file>: number overflow parsing '<number>'", when the file cannot be read or is no JSON.
std::optional<nlohmann::ordered_json> ReadJsonFile(const std::string& path, std::string* error);

// The text of a file (UTF-8 path); nothing, with the reason, when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error);

} // namespace host::io

#endif
