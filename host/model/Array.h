// A fixed-size array of plain records, zero-filled. Large arrays come straight from the
// system as zero pages, so an array the plug-in fills is touched only once; where the system
// offers transparent huge pages, they are asked for (see LargeBlock), so that filling a large
// array takes one page fault per 2 MiB instead of one per 4 KiB.
#ifndef TOLVO_HOST_ARRAY_H
#define TOLVO_HOST_ARRAY_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "host/model/Allocation.h"
#include "host/model/LargeBlock.h"

namespace host {

template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Array(Array&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), large_(std::exchange(o.large_, 0))
    {}
    Array& operator=(Array&& o) noexcept
    {
        if (this != &o) {
            Release();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            large_ = std::exchange(o.large_, 0);
        }
        return *this;
    }
    ~Array() { Release(); }

    // False (and the array empty) when the memory cannot be had.
    bool allocate(std::size_t n)
    {
        Release();
        if (n == 0) return true;
        if (!AllocationAllowed()) return false;
        if (n <= SIZE_MAX / sizeof(T) && n * sizeof(T) >= kLargeBlockBytes) {
            data_ = static_cast<T*>(AllocateLargeBlock(n * sizeof(T), &large_));
            if (data_ != nullptr) {
                size_ = n;
                // The plug-in fills it next, from the start.
                PrefaultLargeBlock(data_, large_);
                return true;
            }
        }
        data_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (data_ == nullptr) return false;
        size_ = n;
        return true;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }

    // The one operation for an array an export is done with: the array's memory is recycled
    // for the export's arrays (BlockRecycling, LargeBlock.h), all but its first `keep_bytes`,
    // which are handed back as a block of their own holding what they held (empty when none
    // are kept). The array is empty after. Only a large block has memory to recycle (in whole
    // 2 MiB pages); calloc's memory is released whole, or kept whole.
    OwnedBlock Recycle(std::size_t keep_bytes = 0)
    {
        OwnedBlock kept;
        if (large_ != 0 && keep_bytes == 0) RecycleLargeBlock(data_, large_);
        else if (large_ != 0) kept = OwnedBlock(data_, RecycleLargeBlockTail(data_, large_, keep_bytes));
        else if (keep_bytes > 0) kept = OwnedBlock(data_, 0);
        else std::free(data_);
        data_ = nullptr;
        size_ = 0;
        large_ = 0;
        return kept;
    }

private:
    void Release()
    {
        if (large_ != 0) FreeLargeBlock(data_, large_);
        else std::free(data_);
        data_ = nullptr;
        size_ = 0;
        large_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t large_ = 0; // the length mapped for a large block; 0 for calloc's memory
};

} // namespace host

#endif
