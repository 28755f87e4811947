#include "host/io/ExportSchedule.h"

#include <condition_variable>
#include <mutex>

#include "host/parallel/Parallel.h"

namespace host::io::schedule {

namespace {

// Set once, by one thread, and waited for by another.
class Signal {
public:
    void Set()
    {
        {
            std::lock_guard hold(lock_);
            set_ = true;
        }
        wake_.notify_all();
    }
    void Wait()
    {
        std::unique_lock hold(lock_);
        wake_.wait(hold, [this] { return set_; });
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool set_ = false;
};

} // namespace

void MakePair(const std::function<void(const std::function<void()>& prepared)>& first, const std::function<void()>& second)
{
    Signal first_prepared;
    RunBeside(
        [&] {
            // Set also where the first fails before it is prepared, or throws.
            const struct SetAtEnd {
                Signal& signal;
                ~SetAtEnd() { signal.Set(); }
            } at_end{first_prepared};
            first([&] { first_prepared.Set(); });
        },
        [&] {
            first_prepared.Wait();
            second();
        });
}

} // namespace host::io::schedule
