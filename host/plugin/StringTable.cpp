/*
 * Builds a map from ID to text out of a string table, one statement at a time, and gives up at the
 * first statement that breaks a rule. The callback leaves its complaint in `what`, and the end of
 * the function joins it with the file name and `line` into one message.
 */
#include "host/plugin/StringTable.h"

#include "host/plugin/ResourceText.h"
#include "host/model/Text.h"

namespace host {

std::optional<StringTable> ParseStringTable(std::string_view text, std::string_view file_name, std::string* error)
{
    StringTable table;
    size_t line = 0;
    std::string what;
    if (!IsUtf8(text)) {
        what = "the file is not UTF-8 text";
        line = 1;
    } else {
        const bool ok = ForEachStatement(text, line, what, [&](size_t, const std::vector<Token>& t) {
            // An empty language means the header is still to come, so an empty language name must
            // be refused: the next statement would be taken for the header again.
            if (table.language.empty()) {
                if (t.size() != 2 || t[0].quoted || t[0].text != "STRINGTABLE" || t[1].quoted || t[1].text.empty()) {
                    what = "the file must begin with STRINGTABLE <language>";
                    return false;
                }
                table.language = t[1].text;
                return true;
            }
            const std::string& word = t[0].text;
            const auto id = ParseId(t[0], 0);
            if (!id) {
                what = "'" + word + "' is not a string ID (a whole number, without leading zeros)";
                return false;
            }
            if (t.size() != 2 || !t[1].quoted) {
                what = "a string is an ID and one text in quotes";
                return false;
            }
            // emplace keeps the entry already there and answers false, so a repeated ID is an
            // error and does not replace the first text.
            if (!table.strings.emplace(*id, t[1].text).second) {
                what = "string " + word + " is defined twice";
                return false;
            }
            return true;
        });
        // Without any statement the callback does not run, so the missing header shows only here.
        if (ok && table.language.empty()) {
            what = "the file holds no STRINGTABLE statement";
            line = 1;
        } else if (ok) {
            return table;
        }
    }
    if (error != nullptr) *error = std::string(file_name) + ":" + std::to_string(line) + ": " + what;
    return std::nullopt;
}

} // namespace host
