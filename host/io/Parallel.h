// Work split over a few threads where there is enough of it for threads to pay.
#ifndef TOLVO_HOST_IO_PARALLEL_H
#define TOLVO_HOST_IO_PARALLEL_H

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace host::io {

// Runs body(begin, end) over [0, n) in one slice per thread, on up to `max_threads` threads
// and only as many as give each at least `min_per_thread` indices. Every slice must write only
// what belongs to its own indices. What a slice throws (out of memory) is thrown again here,
// after every slice is done; when no thread can be started, the slices run here.
template <class Body>
void ForSlices(size_t n, size_t min_per_thread, size_t max_threads, const Body& body)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min({cores, max_threads, n / std::max<size_t>(1, min_per_thread)});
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
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    size_t t = 1;
    try {
        for (; t < threads; ++t) workers.emplace_back(run, t);
    } catch (const std::system_error&) {
    }
    for (size_t rest = t; rest < threads; ++rest) run(rest);
    run(0);
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

} // namespace host::io

#endif
