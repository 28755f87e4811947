// Large zero-filled blocks straight from the system, on transparent huge pages where it has
// them: the host's large arrays are filled once by the plug-in, and with 2 MiB pages that
// costs one page fault per 2 MiB instead of one per 4 KiB.
#ifndef TOLVO_HOST_LARGEBLOCK_H
#define TOLVO_HOST_LARGEBLOCK_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

// Blocks of this size and more are worth a mapping of their own.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;
// The exporters' arrays of this size and more are large blocks, which an export keeps and
// hands out again: the few-MiB arrays of one step then serve the next, rather than stay in the
// heap as free memory that the next step's blocks cannot use.
inline constexpr std::size_t kArrayBlockBytes = std::size_t{2} << 20;

// A zero-filled block of `bytes`, aligned to 2 MiB, with huge pages asked for when `huge` (and
// SetHugePages has not turned them off); `mapped` is set to what FreeLargeBlock needs. Null when the system has no such mappings (Windows) or refuses;
// the caller then falls back to calloc.
void* AllocateLargeBlock(std::size_t bytes, std::size_t* mapped, bool huge = true);
void FreeLargeBlock(void* block, std::size_t mapped);
// For a block on huge pages that one thread is about to fill from its start: helper threads
// fault its pages in ahead of it (each page zeroed by whichever thread gets there first), and
// leave what the pages hold as it is. FreeLargeBlock and RecycleLargeBlock wait until no helper
// is within the block.
void PrefaultLargeBlock(void* block, std::size_t mapped);
// What AllocateLargeBlock maps for a block of `bytes`.
std::size_t MappedLength(std::size_t bytes);

// Whether this build maps large blocks itself (the CMake option TOLVO_LARGE_BLOCKS, on Linux).
bool LargeBlocksMapped();
// Whether kept blocks are poisoned while nobody owns them (large blocks under AddressSanitizer).
bool KeptBlocksPoisoned();

// From now on released blocks stay mapped: for a process that is about to end, whose memory the
// system takes back at once at its exit, faster than block by block.
void KeepBlocksUntilExit();

// The blocks of the exporters' arrays: a block released while a BlockRecycling lives is kept
// and handed out again (in pieces of whole 2 MiB, holding what it held) rather than given back to
// the system, whose fresh pages cost a fault and zeroing each. An array that no kept block
// holds gets a new block whose front takes the kept blocks' pages, moved there as they are.
// The last BlockRecycling to end gives every kept block back. Null when the system refuses a
// new block.
void* AcquireArrayBlock(std::size_t bytes);
void ReleaseArrayBlock(void* block, std::size_t bytes) noexcept;
// A large block of AllocateLargeBlock's (`mapped` long) that its owner releases: kept for the
// exporters' arrays as a released array block is, while a BlockRecycling lives; else given back.
void RecycleLargeBlock(void* block, std::size_t mapped) noexcept;
// The same for what lies beyond the first `keep` bytes of such a block, in whole 2 MiB; the
// length its owner keeps mapped, to be recycled or freed as before.
std::size_t RecycleLargeBlockTail(void* block, std::size_t mapped, std::size_t keep) noexcept;

// A block of memory its holder owns: the front of a large block (`mapped` long) or memory of
// calloc's (`mapped` 0). It is recycled (a large block, as RecycleLargeBlock does) or freed when
// its holder is done with it.
class OwnedBlock {
public:
    OwnedBlock() = default;
    OwnedBlock(void* data, std::size_t mapped) : data_(data), mapped_(mapped) {}
    OwnedBlock(OwnedBlock&& o) noexcept : data_(std::exchange(o.data_, nullptr)), mapped_(std::exchange(o.mapped_, 0)) {}
    OwnedBlock& operator=(OwnedBlock&& o) noexcept
    {
        if (this != &o) {
            Reset();
            data_ = std::exchange(o.data_, nullptr);
            mapped_ = std::exchange(o.mapped_, 0);
        }
        return *this;
    }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() { Reset(); }

    void* data() const { return data_; }

private:
    void Reset() noexcept;
    void* data_ = nullptr;
    std::size_t mapped_ = 0;
};

class BlockRecycling {
public:
    BlockRecycling();
    ~BlockRecycling();
    BlockRecycling(const BlockRecycling&) = delete;
    BlockRecycling& operator=(const BlockRecycling&) = delete;
};

// While one lives, the array blocks released (and, at its start, the kept ones) are given back to
// the system by a thread of its own instead of kept: for a step that needs no new arrays and
// releases its own one by one as it works (a writer, as it writes them), so that the pages
// go back beside that work rather than at the process's exit, which the caller waits for. Its
// end waits until all it was given has gone back. One at a time: a second one does nothing.
class ConcurrentRelease {
public:
    ConcurrentRelease();
    ~ConcurrentRelease();
    ConcurrentRelease(const ConcurrentRelease&) = delete;
    ConcurrentRelease& operator=(const ConcurrentRelease&) = delete;

private:
    bool started_ = false;
};

// An allocator for the exporters' large arrays: a block of kArrayBlockBytes or more is a large
// block (or std::bad_alloc), anything smaller comes from operator new. Where large blocks are
// not mapped, everything comes from operator new. On 4 KiB pages: a huge page is touched whole
// however little of it an array uses, and the arrays' ends would add to the peak; an export's
// blocks are kept and used again within it (BlockRecycling), the host arrays it releases
// among them.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (!IsLarge(bytes)) return static_cast<T*>(::operator new(bytes));
        void* block = AcquireArrayBlock(bytes);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (IsLarge(bytes)) ReleaseArrayBlock(p, bytes);
        else ::operator delete(p);
    }
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }

private:
    static bool IsLarge(std::size_t bytes) { return bytes >= kArrayBlockBytes && LargeBlocksMapped(); }
};

template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// The same for arrays that are filled whole before they are read: a size given leaves the
// elements as the block holds them (nothing is written), so that the pages of a large array
// are first touched by the threads that fill it rather than zeroed by one thread before. The
// elements hold anything until they are written.
template <class T>
struct FilledLaterAllocator : LargeBlockAllocator<T> {
    FilledLaterAllocator() = default;
    template <class U>
    FilledLaterAllocator(const FilledLaterAllocator<U>&) noexcept
    {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using LargeBuffer = std::vector<T, FilledLaterAllocator<T>>;

// Whether large blocks ask for huge pages; on by default. For the benchmark that measures the
// floor both ways.
void SetHugePages(bool on);

} // namespace host

#endif
