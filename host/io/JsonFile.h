// Reading a JSON file, with errors that name the file and the line.
#ifndef TOLVO_HOST_IO_JSONFILE_H
#define TOLVO_HOST_IO_JSONFILE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace host::io {

// How deeply arrays and objects may nest in a JSON file the host reads: far more than any
// file of parameters or shapes needs, and little enough that no reader or writer of the
// document can run out of stack.
inline constexpr size_t kMaxJsonDepth = 256;

// The parsed file, its members in the file's order (of a key given twice, the last value, in
// the place of the first). Nothing, with "<file>: <why>" (see ReadTextFile),
// "<file>:<line>:<column>: <what>" or, for a number too large for a double,
// "<file>: number overflow parsing '<number>'", when the file cannot be read, is no JSON,
// holds a NUL byte or nests deeper than kMaxJsonDepth. Time and memory are linear in the size.
std::optional<nlohmann::ordered_json> ReadJsonFile(const std::string& path, std::string* error);

// The same for JSON text already in memory; `file` names it in the messages.
std::optional<nlohmann::ordered_json> ParseJsonText(std::string_view text, const std::string& file, std::string* error);

// Empties `json` member by member, deepest first, allocating nothing. The library's own
// destructor first moves every member of an array or an object into a list of its own, an
// allocation as large as the document is wide: under a memory limit it fails inside a
// destructor, which ends the process. Recursive: for documents these readers made, which nest
// at most kMaxJsonDepth deep.
void ReleaseJson(nlohmann::ordered_json& json) noexcept;

// Releases a document read by these functions when it goes out of scope, also while an
// exception (a lack of memory) unwinds past it.
class JsonRelease {
public:
    explicit JsonRelease(std::optional<nlohmann::ordered_json>& json) : json_(json) {}
    ~JsonRelease()
    {
        if (json_) ReleaseJson(*json_);
    }
    JsonRelease(const JsonRelease&) = delete;
    JsonRelease& operator=(const JsonRelease&) = delete;

private:
    std::optional<nlohmann::ordered_json>& json_;
};

// A step into a document: a member's key or an array's index.
using JsonStep = std::variant<std::string, size_t>;

// The line (from 1) of the value that `path` leads to in `text`, well-formed JSON; as far as
// the path leads where it leads to nothing. Linear in the text's length.
size_t JsonLineOf(std::string_view text, const std::vector<JsonStep>& path);

// The text of a file (UTF-8 path), without a UTF-8 byte-order mark at its start; nothing,
// with the reason, when it cannot be read to its end, is no regular file or is larger than
// kMaxInputFileSize (FileBytes.h).
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error);

} // namespace host::io

#endif
