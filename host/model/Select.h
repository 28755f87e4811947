// A selection of element indices, kept as sorted, disjoint, non-adjacent ranges. Selecting
// in ascending order, as builds do, only extends the last range.
#ifndef TOLVO_HOST_SELECT_H
#define TOLVO_HOST_SELECT_H

#include <cstdint>
#include <vector>

namespace host {

class Select {
public:
    struct Range {
        int32_t first;
        int32_t last; // inclusive
    };

    // Selects `index`; false for a negative index.
    bool Add(int32_t index);
    bool IsSelected(int32_t index) const;
    int64_t Count() const;
    void Clear() { ranges_.clear(); }
    // Replaces the selection by `ranges`, which must already be in the form the selection
    // keeps (sorted, disjoint, non-adjacent, first <= last, not negative); false, and the
    // selection unchanged, when they are not. Lets a reader restore a large selection without
    // adding index by index.
    bool Assign(std::vector<Range> ranges);
    const std::vector<Range>& ranges() const { return ranges_; }
    // Every selected index in ascending order.
    std::vector<int32_t> Indices() const;

private:
    std::vector<Range> ranges_;
};

} // namespace host

#endif
