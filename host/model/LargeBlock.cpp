#include "host/model/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// TOLVO_LARGE_BLOCKS is the CMake option of that name (and Linux); a build without CMake's word
// maps them on Linux.
#if !defined(TOLVO_LARGE_BLOCKS)
#if defined(__linux__)
#define TOLVO_LARGE_BLOCKS 1
#else
#define TOLVO_LARGE_BLOCKS 0
#endif
#endif

#if TOLVO_LARGE_BLOCKS
#include <pthread.h>
#include <sys/mman.h>
#endif

// Under AddressSanitizer a block kept for recycling is poisoned while nobody owns it, so that a
// read or write through an array already released is caught as a use after free would be; it
// is unpoisoned as it is handed out again, and before it goes back to the system.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVO_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVO_POISON_KEPT_BLOCKS 1
#endif
#endif
#if defined(TOLVO_POISON_KEPT_BLOCKS)
#include <sanitizer/asan_interface.h>
#endif

namespace host {

namespace {

std::atomic<bool> g_huge_pages{true};
std::atomic<bool> g_keep_until_exit{false};
constexpr std::size_t kHuge = std::size_t{2} << 20; // a transparent huge page

} // namespace

void SetHugePages(bool on) { g_huge_pages = on; }

void KeepBlocksUntilExit() { g_keep_until_exit = true; }

bool LargeBlocksMapped() { return TOLVO_LARGE_BLOCKS != 0; }

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

void OwnedBlock::Reset() noexcept
{
    if (mapped_ != 0) RecycleLargeBlock(data_, mapped_);
    else std::free(data_);
    data_ = nullptr;
    mapped_ = 0;
}

bool KeptBlocksPoisoned()
{
#if defined(TOLVO_POISON_KEPT_BLOCKS) && TOLVO_LARGE_BLOCKS
    return true;
#else
    return false;
#endif
}

#if TOLVO_LARGE_BLOCKS

namespace {

// A kept block's memory, while nobody owns it (see TOLVO_POISON_KEPT_BLOCKS).
void PoisonKept(void* block, std::size_t length)
{
#if defined(TOLVO_POISON_KEPT_BLOCKS)
    ASAN_POISON_MEMORY_REGION(block, length);
#else
    (void)block;
    (void)length;
#endif
}

// The same memory handed out again, or about to go back to the system (whose next mapping
// there must not find it poisoned).
void UnpoisonKept(void* block, std::size_t length)
{
#if defined(TOLVO_POISON_KEPT_BLOCKS)
    ASAN_UNPOISON_MEMORY_REGION(block, length);
#else
    (void)block;
    (void)length;
#endif
}

// Threads that fault the huge pages of a new block in ahead of the one thread that fills it
// (the plug-in, in order from the start). A fresh page is zeroed as it is faulted; on a
// virtual machine whose host has taken the memory back, that costs milliseconds per 2 MiB, and
// it costs it once per page on whichever thread gets there first. The helpers take the
// block's pages in order, each one at a time, so that they stay ahead of the filling, which
// waits for a page a helper is faulting rather than faulting it again. Faulting in changes
// nothing a page holds: a page already there, written or not, is left as it is.
class Prefault {
public:
    static Prefault& Shared()
    {
        // Never destroyed: the threads wait on it until the process ends.
        static Prefault* prefault = new Prefault;
        return *prefault;
    }

    void Add(void* block, std::size_t length)
    {
        std::lock_guard guard(lock_);
        if (broken_) return;
        try {
            jobs_.push_back({static_cast<char*>(block), length, 0, 0, false});
            while (threads_ < kThreads) {
                std::thread([this] { Run(); }).detach();
                ++threads_;
            }
        } catch (...) {
            // No thread or no record: the block fills as it would without.
            if (!jobs_.empty() && jobs_.back().block == block && threads_ == 0) jobs_.pop_back();
        }
        wake_.notify_all();
    }

    // Returns once no helper faults the block's pages or ever will: before it is unmapped,
    // moved or recycled.
    void Stop(void* block)
    {
        std::unique_lock hold(lock_);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (it->block != block) continue;
            it->next = it->length;
            it->stopping = true;
            done_.wait(hold, [&] { return it->active == 0; });
            jobs_.erase(it);
            return;
        }
    }

private:
    static constexpr int kThreads = 6;
    static constexpr std::size_t kPage = std::size_t{2} << 20;

    struct Job {
        char* block;
        std::size_t length;
        std::size_t next; // the first page no helper has taken
        int active;       // helpers faulting a page of it now
        bool stopping;    // Stop waits for it, and takes it out
    };

    Prefault()
    {
        // A child process after fork has none of the threads: it fills its blocks itself.
        pthread_atfork([] { Shared().lock_.lock(); }, [] { Shared().lock_.unlock(); },
                       [] {
                           Prefault& p = Shared();
                           p.jobs_.clear();
                           p.broken_ = true;
                           p.lock_.unlock();
                       });
    }

    void Run()
    {
        std::unique_lock hold(lock_);
        for (;;) {
            Job* job = nullptr;
            // The block whose next page is nearest its start: blocks filled at once (a
            // mesh's points, polygons and texture coordinates) are filled from their starts
            // together; of equals, the newest.
            wake_.wait(hold, [&] {
                for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
                    if (it->next < it->length && (job == nullptr || it->next < job->next)) job = &*it;
                return job != nullptr;
            });
            char* const page = job->block + job->next;
            const std::size_t length = std::min(kPage, job->length - job->next);
            job->next += length;
            ++job->active;
            hold.unlock();
            const bool in = FaultIn(page, length);
            hold.lock();
            if (!in) {
                // A kernel without it: the jobs stop, and their blocks fill as without.
                broken_ = true;
                for (Job& j : jobs_) j.next = j.length;
            }
            --job->active;
            // A job all of whose pages are in goes; one being stopped is taken out by Stop.
            if (job->next >= job->length && job->active == 0 && !job->stopping) {
                for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                    if (&*it == job) {
                        jobs_.erase(it);
                        break;
                    }
            }
            done_.notify_all();
        }
    }

    // Faults the pages in without changing what they hold; false where the kernel cannot.
    static bool FaultIn(char* page, std::size_t length)
    {
        return madvise(page, length, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::list<Job> jobs_; // a Job stays where it is while helpers point to it
    int threads_ = 0;
    bool broken_ = false;
};

} // namespace

void* AllocateLargeBlock(std::size_t bytes, std::size_t* mapped, bool huge)
{
    if (bytes > SIZE_MAX - 2 * kHuge) return nullptr;
    // Map 2 MiB more than needed and cut the ends off, so that the block starts on a huge
    // page's boundary and every 2 MiB of it can be one page.
    const std::size_t length = MappedLength(bytes);
    void* raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHuge;
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* block = reinterpret_cast<void*>(aligned);
    if (huge && g_huge_pages) madvise(block, length, MADV_HUGEPAGE); // a hint: without it, 4 KiB pages
    *mapped = length;
    return block;
}

void FreeLargeBlock(void* block, std::size_t mapped)
{
    if (block == nullptr) return;
    Prefault::Shared().Stop(block);
    UnpoisonKept(block, mapped);
    if (!g_keep_until_exit) munmap(block, mapped);
}

void PrefaultLargeBlock(void* block, std::size_t mapped)
{
    if (block != nullptr && g_huge_pages && mapped > kHuge) Prefault::Shared().Add(block, mapped);
}

namespace {

// The thread of a ConcurrentRelease and the blocks it is to give back to the system.
struct ReleaseThread {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::pair<void*, std::size_t>> blocks;
    bool ending = false;
    std::thread thread;

    void Run()
    {
        std::unique_lock hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return ending || !blocks.empty(); });
            if (blocks.empty()) return;
            std::vector<std::pair<void*, std::size_t>> now;
            now.swap(blocks);
            hold.unlock();
            for (const auto& [block, length] : now) FreeLargeBlock(block, length);
            hold.lock();
        }
    }
    // False when the list cannot grow: the caller gives the block back itself.
    bool Add(void* block, std::size_t length) noexcept
    {
        try {
            std::lock_guard guard(lock);
            blocks.emplace_back(block, length);
        } catch (...) {
            return false;
        }
        wake.notify_one();
        return true;
    }
};

std::mutex g_kept_lock;
int g_reusers = 0;
size_t g_live_blocks = 0;                          // array blocks handed out and not released, under g_kept_lock
std::vector<std::pair<void*, std::size_t>> g_kept; // blocks released and kept for recycling, with their mapped length
ReleaseThread* g_release_thread = nullptr;         // while a ConcurrentRelease lives

// Gives the block to the thread of a ConcurrentRelease while one lives; else keeps it while a
// BlockRecycling lives; else (or when a list cannot grow) gives it back.
void ReleaseBlock(void* block, std::size_t length) noexcept
{
    {
        std::lock_guard guard(g_kept_lock);
        if (g_release_thread != nullptr && g_release_thread->Add(block, length)) return;
        if (g_reusers > 0) {
            try {
                g_kept.emplace_back(block, length);
                PoisonKept(block, length);
                return;
            } catch (...) {}
        }
    }
    FreeLargeBlock(block, length);
}

} // namespace

void* AcquireArrayBlock(std::size_t bytes)
{
    const std::size_t want = MappedLength(bytes);
    std::vector<std::pair<void*, std::size_t>> unfit;
    {
        std::lock_guard guard(g_kept_lock);
        ++g_live_blocks; // taken back below if no block can be had
        // The smallest kept block that holds the array; what it has beyond stays kept.
        size_t best = g_kept.size();
        for (size_t i = 0; i < g_kept.size(); ++i)
            if (g_kept[i].second >= want && (best == g_kept.size() || g_kept[i].second < g_kept[best].second)) best = i;
        if (best < g_kept.size()) {
            auto [block, length] = g_kept[best];
            g_kept.erase(g_kept.begin() + static_cast<std::ptrdiff_t>(best));
            if (length > want) g_kept.emplace_back(static_cast<char*>(block) + want, length - want);
            UnpoisonKept(block, want);
            return block;
        }
        // None holds it: a new block, whose front takes the kept blocks' pages. mremap moves a
        // range's pages as they are, without copying or faulting them, so only the rest of the
        // new block is fresh memory, and the process's peak grows by no more than that.
        unfit.swap(g_kept);
    }
    for (const auto& [piece, length] : unfit) UnpoisonKept(piece, length);
    std::size_t mapped = 0;
    void* block = AllocateLargeBlock(bytes, &mapped, false);
    if (block == nullptr) {
        for (const auto& [piece, length] : unfit) FreeLargeBlock(piece, length);
        std::lock_guard guard(g_kept_lock);
        --g_live_blocks;
        return nullptr;
    }
    // The largest first, for the fewest moves; a piece that cannot be moved (one made of the
    // pages of several blocks spans several mappings) goes back, as does what no block needs.
    std::sort(unfit.begin(), unfit.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::size_t filled = 0;
    std::pair<void*, std::size_t> rest{nullptr, 0};
    for (auto [piece, length] : unfit) {
        const std::size_t take = std::min(length, mapped - filled);
        if (take > 0 &&
            mremap(piece, take, take, MREMAP_MAYMOVE | MREMAP_FIXED, static_cast<char*>(block) + filled) != MAP_FAILED) {
            filled += take;
            piece = static_cast<char*>(piece) + take;
            length -= take;
            if (length > 0) {
                rest = {piece, length}; // the last piece moved: what it has beyond stays kept
                continue;
            }
        }
        if (length > 0) FreeLargeBlock(piece, length);
    }
    if (rest.second > 0) ReleaseBlock(rest.first, rest.second);
    return block;
}

void ReleaseArrayBlock(void* block, std::size_t bytes) noexcept
{
    {
        std::lock_guard guard(g_kept_lock);
        --g_live_blocks;
    }
    ReleaseBlock(block, MappedLength(bytes));
}

void RecycleLargeBlock(void* block, std::size_t mapped) noexcept
{
    // A host array's block: the helpers leave it before it can be recycled or moved.
    Prefault::Shared().Stop(block);
    ReleaseBlock(block, mapped);
}

std::size_t RecycleLargeBlockTail(void* block, std::size_t mapped, std::size_t keep) noexcept
{
    // At least one page stays: a block of no length would be no block to its owner.
    const std::size_t front = std::min(mapped, std::max(kHuge, (keep + kHuge - 1) / kHuge * kHuge));
    if (front == mapped) return mapped;
    // The helpers leave the whole block first: the tail is no block of their list.
    Prefault::Shared().Stop(block);
    ReleaseBlock(static_cast<char*>(block) + front, mapped - front);
    return front;
}

BlockRecycling::BlockRecycling()
{
    std::lock_guard guard(g_kept_lock);
    ++g_reusers;
}

BlockRecycling::~BlockRecycling()
{
    std::vector<std::pair<void*, std::size_t>> kept;
    {
        std::lock_guard guard(g_kept_lock);
        if (--g_reusers == 0) kept.swap(g_kept);
    }
    for (const auto& [block, length] : kept) FreeLargeBlock(block, length);
}

ConcurrentRelease::ConcurrentRelease()
{
    auto release_thread = std::make_unique<ReleaseThread>();
    std::lock_guard guard(g_kept_lock);
    // With no block kept or handed out there is nothing to give back, and no thread to start
    // (a small tree's arrays all come from the heap).
    if (g_release_thread != nullptr || (g_kept.empty() && g_live_blocks == 0)) return;
    try {
        release_thread->blocks = g_kept; // FreeLargeBlock unpoisons each
        release_thread->thread = std::thread([raw = release_thread.get()] { raw->Run(); });
    } catch (...) {
        return; // no thread: blocks are kept or given back as without one
    }
    g_kept.clear();
    g_release_thread = release_thread.release();
    started_ = true;
}

ConcurrentRelease::~ConcurrentRelease()
{
    if (!started_) return;
    ReleaseThread* release_thread = nullptr;
    {
        std::lock_guard guard(g_kept_lock);
        std::swap(release_thread, g_release_thread);
    }
    {
        std::lock_guard guard(release_thread->lock);
        release_thread->ending = true;
    }
    release_thread->wake.notify_one();
    release_thread->thread.join();
    delete release_thread;
}

#else

ConcurrentRelease::ConcurrentRelease() {}
ConcurrentRelease::~ConcurrentRelease() {}

void* AllocateLargeBlock(std::size_t, std::size_t*, bool) { return nullptr; }
void FreeLargeBlock(void*, std::size_t) {}
void PrefaultLargeBlock(void*, std::size_t) {}
void* AcquireArrayBlock(std::size_t) { return nullptr; }
void ReleaseArrayBlock(void*, std::size_t) noexcept {}
void RecycleLargeBlock(void*, std::size_t) noexcept {}
std::size_t RecycleLargeBlockTail(void*, std::size_t mapped, std::size_t) noexcept { return mapped; }
BlockRecycling::BlockRecycling() {}
BlockRecycling::~BlockRecycling() {}

#endif

} // namespace host
