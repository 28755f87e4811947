// Work split over a few threads where there is enough of it for threads to pay.
#ifndef TOLVO_HOST_IO_PARALLEL_H
#define TOLVO_HOST_IO_PARALLEL_H

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#endif

// Under the sanitizers the threads are started for each step and end with it, as they did
// before the pool: ThreadSanitizer cannot follow a process that forks while threads wait, and
// AddressSanitizer's allocator can be caught locked by a thread just starting when a test
// forks, which leaves the child waiting for it for ever.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TOLVO_NO_WORKER_POOL 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TOLVO_NO_WORKER_POOL 1
#endif
#endif

namespace host::io {

namespace detail {

// Threads kept waiting for work, so that a step split over threads does not start and end
// threads of its own each time: an export runs some dozens of such steps. One step at a time
// has a pool's threads; there are two pools, for two steps at once (two meshes made side by
// side, each its steps after one another). A caller that finds both busy (other threads'
// steps, or a step within a step), and a child process after fork (which has none of them),
// starts threads of its own.
class WorkerPool {
public:
    // `which` is 0 or 1; a step asks the first, then the second.
    static WorkerPool& Shared(int which)
    {
        // Never destroyed: the threads wait on them until the process ends.
        static WorkerPool* pools[2] = {new WorkerPool, new WorkerPool};
        return *pools[which];
    }

    // Runs task(i) for every i in [0, n), task(0) and what the workers leave on this thread.
    // False, with nothing run, when the workers are busy or cannot be had.
    template <class Task>
    bool Run(size_t n, const Task& task)
    {
#if defined(TOLVO_NO_WORKER_POOL)
        (void)n;
        (void)task;
        return false;
#endif
        bool idle = false;
        if (forked_child().load() || !busy_.compare_exchange_strong(idle, true)) return false;
        struct Release {
            std::atomic<bool>& busy;
            ~Release() { busy.store(false); }
        } release{busy_};
        Job job;
        job.n = n;
        job.run = [](const void* t, size_t i) { (*static_cast<const Task*>(t))(i); };
        job.task = &task;
        {
            std::lock_guard lock(lock_);
            try {
                while (workers_ + 1 < n && workers_ < kMaxWorkers) {
                    std::thread(&WorkerPool::Work, this).detach();
                    ++workers_;
                }
            } catch (const std::system_error&) {}
            current_ = &job;
            generation_.fetch_add(1);
        }
        work_.notify_all();
        Take(job);
        SpinWhile([&] { return job.joined.load() != 0; });
        std::unique_lock lock(lock_);
        done_.wait(lock, [&] { return job.joined == 0; });
        current_ = nullptr;
        return true;
    }

private:
    static constexpr size_t kMaxWorkers = 32;
    // How long a thread that waits for the pool looks for what it waits for before it sleeps:
    // a step that follows the last one within this finds the threads awake. A thread woken
    // from sleep starts late (on a virtual machine tens of microseconds or more), and the
    // step waits for it.
    static constexpr auto kSpin = std::chrono::microseconds(50);

    struct Job {
        size_t n = 0;
        void (*run)(const void*, size_t) = nullptr;
        const void* task = nullptr;
        std::atomic<size_t> next{0};
        std::atomic<int> joined{0}; // workers within the job; changed under lock_
    };

    // Returns once `waiting()` is false or kSpin has passed.
    template <class Waiting>
    static void SpinWhile(const Waiting& waiting)
    {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (unsigned i = 0; waiting(); ++i) {
            if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) return;
            Pause();
        }
    }

    static void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    WorkerPool()
    {
#if !defined(_WIN32)
        pthread_atfork(nullptr, nullptr, [] { forked_child().store(true); });
#endif
    }

    static std::atomic<bool>& forked_child()
    {
        static std::atomic<bool> forked{false};
        return forked;
    }

    static void Take(Job& job)
    {
        for (size_t i = job.next.fetch_add(1); i < job.n; i = job.next.fetch_add(1)) job.run(job.task, i);
    }

    void Work()
    {
        unsigned long long seen = 0;
        std::unique_lock lock(lock_);
        for (;;) {
            if (generation_.load() == seen) {
                lock.unlock();
                SpinWhile([&] { return generation_.load() == seen; });
                lock.lock();
            }
            work_.wait(lock, [&] { return current_ != nullptr && generation_.load() != seen; });
            seen = generation_.load();
            Job& job = *current_;
            ++job.joined;
            lock.unlock();
            Take(job);
            lock.lock();
            if (--job.joined == 0) done_.notify_all();
        }
    }

    std::atomic<bool> busy_{false}; // while a caller's step has the workers
    std::mutex lock_;
    std::condition_variable work_, done_;
    Job* current_ = nullptr;
    std::atomic<unsigned long long> generation_{0}; // steps begun; changed under lock_
    size_t workers_ = 0;
};

} // namespace detail

// What most steps split over threads take: threads pay from some tens of thousands of
// points, polygons or corners each, and more than eight gain little over memory's speed.
inline constexpr size_t kWorkPerThread = size_t{1} << 15;
inline constexpr size_t kMaxThreads = 8;

// [begin, end) of share s when n indices are split into `shares` shares.
inline std::pair<size_t, size_t> ShareOf(size_t n, size_t shares, size_t s) { return {n * s / shares, n * (s + 1) / shares}; }

// How many threads ForSlices runs for n indices (at least 1).
inline size_t ThreadsFor(size_t n, size_t min_per_thread, size_t max_threads)
{
    // Asked once: the answer is read from the system's files each time.
    static const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({cores, max_threads, n / std::max<size_t>(1, min_per_thread)}));
}

// Runs body(begin, end) over [0, n) in one slice per thread, on up to `max_threads` threads
// and only as many as give each at least `min_per_thread` indices. Every slice must write only
// what belongs to its own indices. What a slice throws (out of memory) is thrown again here,
// after every slice is done; when no thread can be started, the slices run here.
template <class Body>
void ForSlices(size_t n, size_t min_per_thread, size_t max_threads, const Body& body)
{
    const size_t threads = ThreadsFor(n, min_per_thread, max_threads);
    if (threads <= 1) {
        body(size_t{0}, n);
        return;
    }
    const size_t slice = (n + threads - 1) / threads;
    std::vector<std::exception_ptr> failures(threads);
    auto run = [&body, &failures, slice, n, threads](size_t t) {
        try {
            body(std::min(n, t * slice), t + 1 == threads ? n : std::min(n, (t + 1) * slice));
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    if (!detail::WorkerPool::Shared(0).Run(threads, run) && !detail::WorkerPool::Shared(1).Run(threads, run)) {
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        size_t t = 1;
        try {
            for (; t < threads; ++t) workers.emplace_back(run, t);
        } catch (const std::system_error&) {}
        for (size_t rest = t; rest < threads; ++rest) run(rest);
        run(0);
        for (std::thread& w : workers) w.join();
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Runs body(i) for every i in [0, count), each on a thread of its own where threads can be had.
template <class Body>
void ForEachShare(size_t count, const Body& body)
{
    ForSlices(count, 1, count, [&body](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) body(i);
    });
}

// Runs body() here while each of `beside` runs on a thread of its own, and returns once all
// are done. Unlike ForEachShare over the same tasks, each task may split its own steps over
// threads: the steps of body and the tasks beside take the two worker pools, one step to a
// pool, and a step that finds both busy starts threads of its own. What any of them throws
// is thrown again here, the first of them in order; a task beside that can have no thread
// runs here after body.
template <class Body, class... Beside>
void RunBeside(const Body& body, const Beside&... beside)
{
    // Task 0 is the body, here; the others go to threads of their own.
    constexpr size_t n = sizeof...(Beside) + 1;
    const std::array<std::function<void()>, n> tasks{std::cref(body), std::cref(beside)...};
    std::array<std::exception_ptr, n> failures;
    auto run = [&tasks, &failures](size_t i) {
        try {
            tasks[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::array<std::thread, n> threads; // none for the body
    for (size_t i = 1; i < n; ++i) {
        try {
            threads[i] = std::thread(run, i);
        } catch (const std::system_error&) {}
    }
    run(0);
    for (size_t i = 1; i < n; ++i) {
        if (threads[i].joinable()) threads[i].join();
        else run(i);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// The first i in [0, n) with found(i), or n: shares on threads, each to its own first.
template <class Found>
size_t FirstWhere(size_t n, size_t min_per_thread, size_t max_threads, const Found& found)
{
    const size_t shares = ThreadsFor(n, min_per_thread, max_threads);
    std::vector<size_t> first(shares, n);
    ForEachShare(shares, [&](size_t s) {
        const auto [begin, end] = ShareOf(n, shares, s);
        for (size_t i = begin; i < end; ++i)
            if (found(i)) {
                first[s] = i;
                return;
            }
    });
    return *std::min_element(first.begin(), first.end());
}

// For a list of items that each name some indices (a polygon its points, a triangle its
// vertices) split among threads that each own a range of the indices: rather than every thread
// reading the whole list for the items on its own indices, each reads only the blocks of items
// that name one of them, still in the list's order. A block knows the least and the greatest
// index its items name; the items of a build lie near the points they name. With one owner
// there are no blocks: it reads the whole list.
class IndexBlocks {
public:
    static constexpr size_t kItems = 256; // items per block

    // indices_of(item, note) calls note(index) for every index the item names.
    template <class IndicesOf>
    IndexBlocks(size_t n_items, size_t owners, const IndicesOf& indices_of)
        : n_items_(n_items), blocks_(owners > 1 ? (n_items + kItems - 1) / kItems : 0)
    {
        ForSlices(blocks_.size(), kWorkPerThread / kItems, kMaxThreads, [&](size_t first, size_t last) {
            for (size_t b = first; b < last; ++b) {
                size_t least = SIZE_MAX, greatest = 0;
                const auto note = [&least, &greatest](size_t index) {
                    least = std::min(least, index);
                    greatest = std::max(greatest, index);
                };
                for (size_t i = b * kItems, end = std::min(n_items, (b + 1) * kItems); i < end; ++i) indices_of(i, note);
                blocks_[b] = {least, greatest};
            }
        });
    }

    // Calls body(i) for the items, in order, of the blocks that name an index in [lo, hi); the
    // items of the others name none.
    template <class Body>
    void ForItemsNaming(size_t lo, size_t hi, const Body& body) const
    {
        if (lo >= hi) return;
        const auto items = [&body](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) body(i);
        };
        if (blocks_.empty()) return items(0, n_items_);
        const auto meets = [lo, hi](const std::pair<size_t, size_t>& block) { return block.first < hi && block.second >= lo; };
        for (size_t b = 0; b < blocks_.size();) {
            if (!meets(blocks_[b])) {
                ++b;
                continue;
            }
            size_t end = b + 1;
            while (end < blocks_.size() && meets(blocks_[end])) ++end;
            items(b * kItems, std::min(n_items_, end * kItems));
            b = end;
        }
    }

private:
    size_t n_items_;
    std::vector<std::pair<size_t, size_t>> blocks_; // per block: the least and the greatest index
};

} // namespace host::io

#endif
