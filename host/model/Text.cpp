/*
 * Converts Latin-1 to UTF-8, checks and counts UTF-8 sequences, and compares text without regard
 * to ASCII case. One strict decoder of a single sequence serves both the counting and the
 * validation, which differ in how they treat a malformed byte.
 */
#include "host/model/Text.h"

namespace host {

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes hold every value from 0x80 up: 0xE4 becomes 0xC3 (0xC0 | 3) and 0xA4 (0x80
            // | 0x24).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The caller must keep i below text.size(), as the first byte is read unchecked.
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else return 0;
    // Checked before the loop, which would otherwise read past the end of a truncated sequence.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Least code point for each length, indexed by n, to refuse overlong forms: 0xC0 0x80 decodes
    // to 0, below 0x80. Surrogates are refused too.
    const uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}


int32_t Utf8Length(std::string_view utf8)
{
    int32_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8SequenceLength(utf8, i);
        // A malformed byte still advances by one, so the loop always ends.
        i += n == 0 ? 1 : n;
        ++count;
    }
    return count;
}

bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) { // ASCII, most of every text
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Comparing sizes first is sound since lowering keeps the length, and it spares two copies.
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

} // namespace host
