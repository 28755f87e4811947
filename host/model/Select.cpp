/*
 * Maintains a set of indices as inclusive ranges, merging on insertion so that no two ranges
 * overlap or touch. Because the ranges stay sorted, insertion out of order and lookup can use
 * binary search. Bulk assignment checks the same form before it replaces anything.
 */
#include "host/model/Select.h"

#include <algorithm>

namespace host {

bool Select::Add(int32_t index)
{
    if (index < 0) return false;
    if (!ranges_.empty()) {
        Range& back = ranges_.back();
        if (index >= back.first && index <= back.last) return true;
        // Widened to 64 bits because last + 1 would overflow when last is the greatest int32_t.
        if (static_cast<int64_t>(index) == static_cast<int64_t>(back.last) + 1) {
            back.last = index;
            return true;
        }
        if (index > back.last) {
            ranges_.push_back({index, index});
            return true;
        }
    } else {
        ranges_.push_back({index, index});
        return true;
    }
    // Out of order: the first range that ends at or after index - 1. Every range before it
    // ends below index - 1, so only the range after it can come to touch the index.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), index,
                               [](const Range& r, int32_t i) { return static_cast<int64_t>(r.last) + 1 < i; });
    if (it->first <= index && index <= it->last) return true;
    if (static_cast<int64_t>(it->last) + 1 == index) {
        it->last = index;
        auto next = it + 1;
        // Filling a one-index gap joins two ranges: with 0-2 and 4-6, adding 3 extends the first
        // to 0-3, then takes over 6 and erases the second, leaving 0-6.
        if (next != ranges_.end() && next->first == index + 1) {
            it->last = next->last;
            ranges_.erase(next);
        }
    } else if (it->first - 1 == index) {
        it->first = index;
    } else {
        ranges_.insert(it, {index, index});
    }
    return true;
}

bool Select::Assign(std::vector<Range> ranges)
{
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        if (r.first < 0 || r.first > r.last) return false;
        // Touching ranges are refused as well: 0-2 followed by 3-5 gives 3 >= 3.
        if (i > 0 && static_cast<int64_t>(ranges[i - 1].last) + 1 >= r.first) return false;
    }
    ranges_ = std::move(ranges);
    return true;
}

bool Select::IsSelected(int32_t index) const
{
    // Finds the first range that ends at or after the index; it holds the index only if it also
    // starts no later.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), index, [](const Range& r, int32_t i) { return r.last < i; });
    return it != ranges_.end() && it->first <= index;
}

int64_t Select::Count() const
{
    int64_t n = 0;
    for (const Range& r : ranges_) n += static_cast<int64_t>(r.last) - r.first + 1;
    return n;
}

std::vector<int32_t> Select::Indices() const
{
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(Count()));
    // The inner counter is 64-bit so that it can pass a last of the greatest int32_t and end the
    // loop.
    for (const Range& r : ranges_)
        for (int64_t i = r.first; i <= r.last; ++i) out.push_back(static_cast<int32_t>(i));
    return out;
}

} // namespace host
