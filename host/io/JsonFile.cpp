#include "JsonFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Paths.h"

namespace host::io {

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error)
{
    const auto native = PathFromUtf8(path);
    std::error_code ec;
    if (!std::filesystem::exists(native, ec)) {
        *error = path + ": no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(native, ec)) {
        *error = path + ": is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *error = path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

std::optional<nlohmann::ordered_json> ReadJsonFile(const std::string& path, std::string* error)
{
    auto text = ReadTextFile(path, error);
    if (!text) return std::nullopt;
    try {
        return nlohmann::ordered_json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points at the character the parser stopped at.
        const size_t at = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text->size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if ((*text)[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The library's text runs "[json.exception.parse_error.101] parse error at line 1,
        // column 2: syntax error while parsing ...": the part after the position says what.
        std::string what = e.what();
        const size_t column_at = what.find(", column ");
        const size_t colon = column_at == std::string::npos ? std::string::npos : what.find(": ", column_at);
        if (colon != std::string::npos) what = what.substr(colon + 2);
        *error = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return std::nullopt;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond the range of a double (1e400) is well-formed JSON, and the library
        // says so with another exception, one that knows no position: "[json.exception.
        // out_of_range.406] number overflow parsing '1e400'".
        std::string what = e.what();
        if (const size_t end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
        *error = path + ": " + what;
        return std::nullopt;
    }
}

} // namespace host::io
