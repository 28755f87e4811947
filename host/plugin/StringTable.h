// A plug-in's string table: texts under numeric IDs, one file a language, in
// res/strings/<language>.str:
//   STRINGTABLE <language>      first statement
//   <id> "<text>"               one string
#ifndef TOLVO_HOST_STRINGTABLE_H
#define TOLVO_HOST_STRINGTABLE_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct StringTable {
    std::string language;
    std::map<int32_t, std::string> strings; // UTF-8
};

// Nothing, with "<file>:<line>: <what>" in `error`, on a malformed table.
std::optional<StringTable> ParseStringTable(std::string_view text, std::string_view file_name, std::string* error);

} // namespace host

#endif
