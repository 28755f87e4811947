// Host text is UTF-8. Plug-ins hand over 8-bit ISO 8859-1 text.
#ifndef TOLVO_HOST_TEXT_H
#define TOLVO_HOST_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

std::string Latin1ToUtf8(std::string_view latin1);
// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t i);
// Number of characters (code points) of UTF-8 text; a malformed byte counts as one.
int32_t Utf8Length(std::string_view utf8);
// Whether `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// `text` with A to Z made a to z and every other byte kept, whatever the locale: names, flags
// and file extensions are ASCII words.
std::string AsciiLower(std::string_view text);
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether a and b are equal when A to Z count as a to z.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace host

#endif
