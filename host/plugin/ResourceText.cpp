/*
 * Cuts a resource line into tokens and reads strict whole numbers from them. Tokenize appends to
 * its output without clearing it, and after a failure the tokens before the bad one remain there.
 */
#include "host/plugin/ResourceText.h"

#include <charconv>

namespace host {

bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& what)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            // Each round copies a plain run, then handles one quote or escape: for "a\"b" it
            // appends a, then the escaped quote, then b, and closes. A # in here is ordinary text.
            while (i < line.size()) {
                // The run up to the next quote or escape at once.
                size_t run = i;
                while (run < line.size() && line[run] != '"' && line[run] != '\\') ++run;
                t.text.append(line.substr(i, run - i));
                i = run;
                if (i == line.size()) break;
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                    what = "a text may only escape \\\" and \\\\";
                    return false;
                }
                t.text += line[i++];
            }
            if (!closed) {
                what = "a text is not closed with \"";
                return false;
            }
        } else {
            size_t end = i;
            // A quote also ends a bare word, so a"b" gives two tokens without a blank between
            // them.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '"' &&
                   line[end] != '#')
                ++end;
            t.text.assign(line.substr(i, end - i));
            i = end;
        }
        out.push_back(std::move(t));
    }
    return true;
}

std::optional<int32_t> ParseId(const Token& token, int32_t min)
{
    const std::string& t = token.text;
    if (token.quoted || t.empty() || (t.size() > 1 && t[0] == '0')) return std::nullopt;
    // Checked by hand because from_chars would accept a minus sign.
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    // Wider than the result, so 2147483648 parses and is then refused by the range test; a number
    // too long even for 64 bits comes back as an error in ec.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value < min || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace host
