#include "host/io/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/model/Text.h"

namespace host::io {


void AppendJsonString(std::string& out, std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = host::Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

char* WriteJsonNumber(char* out, double value)
{
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    // A whole number of magnitude below 100000 reads shortest as its digits (100000 is shorter
    // as "1e+05"): the integer's own conversion writes the same text at a fraction of the cost,
    // and a dump's coordinates are whole numbers more often than not (the UVs' 0 and 1 above
    // all).
    if (value > -100000.0 && value < 100000.0) {
        const auto whole = static_cast<int32_t>(value);
        if (static_cast<double>(whole) == value) {
            if (whole == 0 && std::signbit(value)) *out++ = '-';
            return std::to_chars(out, out + kJsonNumberRoom, whole).ptr;
        }
    }
    return std::to_chars(out, out + kJsonNumberRoom, value).ptr;
}

void AppendJsonNumber(std::string& out, double value)
{
    char text[kJsonNumberRoom];
    out.append(text, WriteJsonNumber(text, value));
}

} // namespace host::io
