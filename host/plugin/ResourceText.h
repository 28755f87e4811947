// The text form shared by the resource files (descriptions, string tables): one statement a
// line, words separated by blanks, texts in double quotes with \" and \\ inside, and '#'
// starting a comment.
#ifndef TOLVO_HOST_RESOURCETEXT_H
#define TOLVO_HOST_RESOURCETEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line; false, with the reason, on a text that is not closed or a bad escape.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& what);

// A whole number from `min` to INT32_MAX written in decimal digits alone, without leading zeros
// (other tools read such files too, and some would take 010 for eight).
std::optional<int32_t> ParseId(const Token& token, int32_t min);

// Calls `statement(line_number, tokens)` for every line that holds a statement; stops at the
// first line it answers false for, or that does not tokenize (then `what` says why and
// `line_number` where). Answers whether every line went through.
template <class F>
bool ForEachStatement(std::string_view text, size_t& line_number, std::string& what, F statement)
{
    line_number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        ++line_number;
        std::vector<Token> tokens;
        if (!Tokenize(text.substr(start, end - start), tokens, what)) return false;
        if (!tokens.empty() && !statement(line_number, tokens)) return false;
        if (end == text.size()) break;
        start = end + 1;
    }
    return true;
}

} // namespace host

#endif
