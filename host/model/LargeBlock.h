// Large zero-filled blocks straight from the system, on transparent huge pages where it has
// them: the host's large arrays are filled once by the plug-in, and with 2 MiB pages that
// costs one page fault per 2 MiB instead of one per 4 KiB.
#ifndef TOLVO_HOST_LARGEBLOCK_H
#define TOLVO_HOST_LARGEBLOCK_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace host {

// Blocks of this size and more are worth a mapping of their own.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

// A zero-filled block of `bytes`, aligned to 2 MiB, with huge pages asked for when `huge` (and
// SetHugePages has not turned them off); `mapped` is set to what FreeLargeBlock needs. Null when the system has no such mappings (Windows) or refuses;
// the caller then falls back to calloc.
void* AllocateLargeBlock(std::size_t bytes, std::size_t* mapped, bool huge = true);
void FreeLargeBlock(void* block, std::size_t mapped);
// What AllocateLargeBlock maps for a block of `bytes`.
std::size_t MappedLength(std::size_t bytes);

// Whether this build maps large blocks itself (Linux, not under a sanitizer).
bool LargeBlocksMapped();

// An allocator for the exporters' large arrays: a block of kLargeBlockBytes or more is a large
// block (or std::bad_alloc), anything smaller comes from operator new. Where large blocks are
// not mapped, everything comes from operator new. Without huge pages: these arrays are made
// and dropped within one export, and on a busy machine asking for huge pages can stall a fault
// in compaction for longer than the 4 KiB faults it saves, and rounds each array up to 2 MiB.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (!IsLarge(bytes)) return static_cast<T*>(::operator new(bytes));
        std::size_t mapped = 0;
        void* block = AllocateLargeBlock(bytes, &mapped, false);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (IsLarge(bytes)) FreeLargeBlock(p, MappedLength(bytes));
        else ::operator delete(p);
    }
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }

private:
    static bool IsLarge(std::size_t bytes) { return bytes >= kLargeBlockBytes && LargeBlocksMapped(); }
};

template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// Whether large blocks ask for huge pages; on by default. For the benchmark that measures the
// floor both ways.
void SetHugePages(bool on);

} // namespace host

#endif
