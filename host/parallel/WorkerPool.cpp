#include "host/parallel/Parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#if TOLVO_WORKER_POOL && !defined(_WIN32)
#include <pthread.h>
#endif

namespace host {

namespace {

std::atomic<int> g_serial{0}; // SerialSteps alive

#if TOLVO_WORKER_POOL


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

    // Runs run(task, i) for every i in [0, n), i = 0 and what the workers leave on this thread.
    // False, with nothing run, when the workers are busy or cannot be had.
    bool Run(size_t n, void (*run)(const void*, size_t), const void* task)
    {
        bool idle = false;
        if (forked_child().load() || !busy_.compare_exchange_strong(idle, true)) return false;
        struct Release {
            std::atomic<bool>& busy;
            ~Release() { busy.store(false); }
        } release{busy_};
        Job job;
        job.n = n;
        job.run = run;
        job.task = task;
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

#endif

} // namespace

namespace detail {

bool RunOnPool(size_t n, void (*run)(const void*, size_t), const void* task)
{
#if TOLVO_WORKER_POOL
    return WorkerPool::Shared(0).Run(n, run, task) || WorkerPool::Shared(1).Run(n, run, task);
#else
    (void)n;
    (void)run;
    (void)task;
    return false;
#endif
}

} // namespace detail

bool StepsOnThreads() { return kThreads && g_serial.load(std::memory_order_relaxed) == 0; }

SerialSteps::SerialSteps() { g_serial.fetch_add(1); }
SerialSteps::~SerialSteps() { g_serial.fetch_sub(1); }

} // namespace host
