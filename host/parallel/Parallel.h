// Work split over a few threads where there is enough of it for threads to pay. Every step
// gives the same result to the bit on any number of threads: a slice writes only what belongs to
// its own indices, and what is added up is added in the order of the indices. So the serial
// path (SerialSteps, or a build without threads) writes the same bytes, and the tests compare
// the threaded files with it.
#ifndef TOLVO_HOST_PARALLEL_PARALLEL_H
#define TOLVO_HOST_PARALLEL_PARALLEL_H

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

// TOLVO_THREADS 0 (the CMake option of that name off) builds the one-thread path alone: every
// step runs on the calling thread, in order, for a target without threads.
#if !defined(TOLVO_THREADS)
#define TOLVO_THREADS 1
#endif

namespace host {

namespace detail {

// Runs run(task, i) for every i in [0, n) on a pool of threads kept waiting for work (WorkerPool.cpp),
// this thread among them. False, with nothing run, where the pool is busy, is not built in
// (TOLVO_WORKER_POOL off) or cannot be had (a child process after fork).
bool RunOnPool(size_t n, void (*run)(const void* task, size_t i), const void* task);

} // namespace detail

inline constexpr bool kThreads = TOLVO_THREADS != 0;

// Whether steps run on threads now: false in a build without threads and while a SerialSteps
// lives.
bool StepsOnThreads();

// While one lives, every step of every thread runs on the thread that asks for it, in order:
// the serial schedule, which the tests hold the threaded one to.
class SerialSteps {
public:
    SerialSteps();
    ~SerialSteps();
    SerialSteps(const SerialSteps&) = delete;
    SerialSteps& operator=(const SerialSteps&) = delete;
};

// What most steps split over threads take: threads pay from some tens of thousands of
// points, polygons or corners each, and more than eight gain little over memory's speed.
inline constexpr size_t kWorkPerThread = size_t{1} << 15;
inline constexpr size_t kMaxThreads = 8;

// [begin, end) of share s when n indices are split into `shares` shares.
inline std::pair<size_t, size_t> ShareOf(size_t n, size_t shares, size_t s) { return {n * s / shares, n * (s + 1) / shares}; }

// How many threads ForSlices runs for n indices (at least 1).
inline size_t ThreadsFor(size_t n, size_t min_per_thread, size_t max_threads)
{
    if (!StepsOnThreads()) return 1;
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
    const auto run_one = [](const void* task, size_t t) { (*static_cast<const decltype(run)*>(task))(t); };
    if (!detail::RunOnPool(threads, run_one, &run)) {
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
    for (size_t i = 1; i < n && StepsOnThreads(); ++i) {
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

} // namespace host

#endif
