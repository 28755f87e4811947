/*
 * Draws a one-line progress bar from a thread of its own while other code reports the work.
 * Growing and Writing set the label, counts and start time of a phase under the mutex and wake the
 * thread, and Run redraws from that shared state until Finish sets stop_. The finished count comes
 * from the host while filling_ is set, and otherwise from done_, which the writer's reporter
 * stores into.
 */
#include "app/GrowProgress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "host/table/FillProgress.h"
#include "host/model/Text.h"

namespace tolvo_cli {

bool StandardErrorIsATerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

class GrowProgress::WriterProgress : public host::io::Progress {
public:
    WriterProgress(uint64_t total, std::atomic<uint64_t>& done) : Progress(total), done_(done) {}

protected:
    // Takes no lock, so a report never waits for a redraw; relaxed order is enough because the
    // count is only displayed.
    void Show(uint64_t done, uint64_t) override { done_.store(done, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t>& done_;
};

GrowProgress::GrowProgress(std::ostream& terminal, bool draw) : terminal_(terminal), draw_(draw)
{
    // Started in the body, not the initializer list: thread_ is declared before label_, done_ and
    // drawn_, which Run reads.
    if (draw_) thread_ = std::thread([this] { Run(); });
}

GrowProgress::~GrowProgress() { Finish(); }

void GrowProgress::Growing(uint64_t polygons)
{
    if (!draw_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    label_ = "Growing";
    filling_ = true;
    done_ = 0;
    total_ = polygons;
    start_ = std::chrono::steady_clock::now();
    host::WatchFill(true);
    wake_.notify_all();
}

host::io::Progress* GrowProgress::Writing(const std::string& file, uint64_t polygons)
{
    if (!draw_) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (filling_) host::WatchFill(false);
    filling_ = false;
    label_ = "Writing " + file;
    done_ = 0;
    total_ = polygons;
    start_ = std::chrono::steady_clock::now();
    // Replaces the reporter of an earlier call and destroys it, so a pointer handed out before
    // must no longer be used.
    writer_ = std::make_unique<WriterProgress>(polygons, done_);
    wake_.notify_all();
    return writer_.get();
}

void GrowProgress::Finish()
{
    if (!draw_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call, such as the destructor's after an explicit Finish, must stop here, since
        // joining a joined thread throws.
        if (stop_) return;
        // The last state is drawn, so that even work shorter than a redraw shows once.
        if (!label_.empty()) Draw();
        stop_ = true;
        if (filling_) host::WatchFill(false);
        filling_ = false;
    }
    wake_.notify_all();
    // After the join no other thread touches drawn_ or the stream, so the clearing below needs no
    // lock.
    thread_.join();
    // The bar's line is cleared, so that what follows starts on a clean line.
    terminal_ << '\r' << std::string(drawn_, ' ') << '\r' << std::flush;
}

void GrowProgress::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!label_.empty()) Draw();
        wake_.wait_for(lock, std::chrono::milliseconds(100));
    }
}

// One line: "Growing  [##########..........]  45%  2.1 s"; under the mutex.
void GrowProgress::Draw()
{
    const uint64_t total = total_.load(std::memory_order_relaxed);
    uint64_t done = filling_ ? host::FilledPolygons() : done_.load(std::memory_order_relaxed);
    // Without this cap, filled could exceed kWidth and the negative remainder would become a huge
    // string length.
    if (done > total) done = total;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char tail[48];
    std::string line = label_ + "  [";
    constexpr int kWidth = 30;
    if (filling_ && done == 0) {
        // The count pass comes first and reports nothing.
        line += std::string(kWidth, '.') + "]  counting";
        std::snprintf(tail, sizeof tail, "  %.1f s", seconds);
    } else {
        // An empty total shows as complete instead of dividing by zero. For 3 of 4, fraction is
        // 0.75, which gives 22 of 30 cells and 75%.
        const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
        const int filled = static_cast<int>(fraction * kWidth);
        line += std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kWidth - filled), '.') + "]";
        std::snprintf(tail, sizeof tail, "  %3d%%  %.1f s", static_cast<int>(fraction * 100), seconds);
    }
    line += tail;
    const size_t length = static_cast<size_t>(host::Utf8Length(line));
    terminal_ << '\r' << line;
    if (length < drawn_) terminal_ << std::string(drawn_ - length, ' ');
    terminal_ << std::flush;
    // Holds the longest line so far, so padding and the final clearing cover leftovers of any
    // earlier line.
    drawn_ = std::max(drawn_, length);
}

} // namespace tolvo_cli
