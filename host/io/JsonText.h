// Pieces of JSON text, for writers that stream large documents.
#ifndef TOLVO_HOST_IO_JSONTEXT_H
#define TOLVO_HOST_IO_JSONTEXT_H

#include <string>
#include <string_view>

namespace host::io {

// A JSON string: quotes, backslashes and control characters escaped; a byte that is no part
// of well-formed UTF-8 becomes U+FFFD, so that the document stays valid.
void AppendJsonString(std::string& out, std::string_view text);

// A number in the shortest form that reads back to the same double. JSON has no NaN or
// infinity: those are written as null.
void AppendJsonNumber(std::string& out, double value);

} // namespace host::io

#endif
