#include "app/NearestName.h"

#include <algorithm>
#include <vector>

#include "host/model/Text.h"

namespace tolvo_cli {

namespace {

// The longest name worth a suggestion: no parameter's name is near this long, and a longer
// one is no slip of the keyboard.
constexpr size_t kLongestSuggestedName = 128;

bool Same(char x, char y) { return host::AsciiLower(x) == host::AsciiLower(y); }

} // namespace

size_t EditDistance(std::string_view a, std::string_view b)
{
    // Three rows of the table at a time: the one being filled and the two before it, which a
    // swap of neighbours looks back to. Memory is linear in the shorter name.
    if (a.size() < b.size()) std::swap(a, b);
    const size_t m = b.size();
    std::vector<size_t> before(m + 1), last(m + 1), row(m + 1);
    for (size_t j = 0; j <= m; ++j) last[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = Same(a[i - 1], b[j - 1]) ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
            if (i > 1 && j > 1 && Same(a[i - 1], b[j - 2]) && Same(a[i - 2], b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[m];
}

std::optional<std::string> NearestName(std::string_view name, std::span<const std::string> candidates)
{
    if (name.size() > kLongestSuggestedName) return std::nullopt;
    const size_t allowed = std::max<size_t>(1, name.size() / 3);
    std::optional<std::string> best;
    size_t best_distance = allowed + 1;
    for (const std::string& c : candidates) {
        // The distance is at least the difference in length: such a candidate cannot be near.
        const size_t apart = c.size() > name.size() ? c.size() - name.size() : name.size() - c.size();
        if (apart >= best_distance) continue;
        const size_t d = EditDistance(name, c);
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

} // namespace tolvo_cli
