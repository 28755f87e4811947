// Pieces of JSON text, for writers that stream large documents.
#ifndef TOLVO_HOST_IO_JSONTEXT_H
#define TOLVO_HOST_IO_JSONTEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace host::io {

// A JSON string: quotes, backslashes and control characters escaped; a byte that is no part
// of well-formed UTF-8 becomes U+FFFD, so that the document stays valid.
void AppendJsonString(std::string& out, std::string_view text);

// A number in the shortest form that reads back to the same double. JSON has no NaN or
// infinity: those are written as null.
void AppendJsonNumber(std::string& out, double value);

// The room one number of AppendJsonNumber needs: its text is never longer than
// "-2.2250738585072014e-308", 24 characters.
inline constexpr size_t kJsonNumberRoom = 32;

// The same text as AppendJsonNumber, written at `out`, which has kJsonNumberRoom characters of
// room; answers the end of the text.
char* WriteJsonNumber(char* out, double value);

} // namespace host::io

#endif
