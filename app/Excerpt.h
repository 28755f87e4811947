// A text from the user, echoed in a message at a length people read: a value of megabytes
// would bury the message (and the terminal) under it.
#ifndef TOLVO_APP_EXCERPT_H
#define TOLVO_APP_EXCERPT_H

#include <string>
#include <string_view>

namespace tolvo_cli {

inline constexpr size_t kExcerptBytes = 80;

// `text` itself when it is short; else its first bytes (never half a UTF-8 character),
// "…" and how long the whole is. A whole message made elsewhere, which may echo what it was
// given, is cut at a larger `length` of its own.
inline std::string Excerpt(std::string_view text, size_t length = kExcerptBytes)
{
    if (text.size() <= length) return std::string(text);
    size_t cut = length;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

} // namespace tolvo_cli

#endif
