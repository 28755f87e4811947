// Sets of indices joined into larger ones, each named by its smallest index: how the engine's
// derivations gather the points of one ring or of one leaf card.
#ifndef TOLVO_HOST_ENGINE_UNIONFIND_H
#define TOLVO_HOST_ENGINE_UNIONFIND_H

#include <cstdint>
#include <numeric>
#include <vector>

namespace host::engine {

class UnionFind {
public:
    explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }

    // The smallest index of i's set.
    int32_t Find(int32_t i)
    {
        while (parent_[static_cast<size_t>(i)] != i) {
            parent_[static_cast<size_t>(i)] = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
            i = parent_[static_cast<size_t>(i)];
        }
        return i;
    }

    void Join(int32_t a, int32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b) return;
        if (a < b) parent_[static_cast<size_t>(b)] = a;
        else parent_[static_cast<size_t>(a)] = b;
    }

    // Per index, its set's number, the sets numbered 0, 1, ... in the order of their smallest
    // index; -1 for an index that `used` leaves out. `count` is the number of sets.
    std::vector<int32_t> Numbers(const std::vector<bool>& used, size_t* count)
    {
        std::vector<int32_t> number(parent_.size(), -1), of_root(parent_.size(), -1);
        *count = 0;
        for (size_t i = 0; i < parent_.size(); ++i) {
            if (!used[i]) continue;
            int32_t& n = of_root[static_cast<size_t>(Find(static_cast<int32_t>(i)))];
            if (n < 0) n = static_cast<int32_t>((*count)++);
            number[i] = n;
        }
        return number;
    }

private:
    std::vector<int32_t> parent_;
};

} // namespace host::engine

#endif
