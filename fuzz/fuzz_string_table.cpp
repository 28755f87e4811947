// The string-table parser on any text.
//
// A table is refused with "<file>:<line>: <what>" or parsed into a language and texts that
// are UTF-8 and hold no line break; written back in the same form, it parses to the same table.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceWriter.h"
#include "host/model/Text.h"
#include "host/plugin/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return -1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = host::ParseStringTable(text, "fuzz.str", &error);
    if (!table) {
        FUZZ_CHECK(error.rfind("fuzz.str:", 0) == 0 && error.size() > 12, "a refusal that names no file and line: " + error);
        return 0;
    }
    FUZZ_CHECK(!table->language.empty(), "a table without a language");
    FUZZ_CHECK(host::IsUtf8(table->language), "a language that is not UTF-8");
    for (const auto& [id, s] : table->strings) {
        FUZZ_CHECK(id >= 0, "a negative string ID");
        FUZZ_CHECK(host::IsUtf8(s), "a string that is not UTF-8");
        FUZZ_CHECK(s.find('\n') == std::string::npos, "a string with a line break");
    }

    const std::string written = tolvo_fuzz::WriteStringTable(*table);
    const auto again = host::ParseStringTable(written, "written.str", &error);
    FUZZ_CHECK(again.has_value(), "the written-back table is refused: " + error);
    FUZZ_CHECK(again->language == table->language && again->strings == table->strings,
               "the written-back table parses to another table");
    return 0;
}
