// What `tolvo grow` shows while a large tree grows and is written: on a terminal, a progress
// bar on the standard error, redrawn some ten times a second by a thread of its own from what
// the build and the writer report; elsewhere (a pipe, a file, --quiet) nothing.
#ifndef TOLVO_APP_GROWPROGRESS_H
#define TOLVO_APP_GROWPROGRESS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "host/io/Progress.h"

namespace tolvo_cli {

// Whether the standard error is a terminal, where a bar can be redrawn in place.
bool StandardErrorIsATerminal();

class GrowProgress {
public:
    // Draws on `terminal` when `draw`; otherwise every call does nothing.
    GrowProgress(std::ostream& terminal, bool draw);
    // Stops drawing and clears the bar's line.
    ~GrowProgress();
    GrowProgress(const GrowProgress&) = delete;
    GrowProgress& operator=(const GrowProgress&) = delete;

    // The build, which fills `polygons` polygons after its count.
    void Growing(uint64_t polygons);
    // The file, of `polygons` polygons; the writer reports to the answer (null when not
    // drawing), which lives as long as this.
    host::io::Progress* Writing(const std::string& file, uint64_t polygons);
    // Done: the bar goes.
    void Finish();

private:
    class WriterProgress;
    void Run();
    void Draw();

    std::ostream& terminal_;
    bool draw_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;

    // What the bar shows; the label under the mutex, the counts atomic.
    std::string label_;
    bool filling_ = false; // the build's phase: the host counts filled polygons
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    std::chrono::steady_clock::time_point start_;
    size_t drawn_ = 0; // length of the line last drawn
    std::unique_ptr<WriterProgress> writer_;
};

} // namespace tolvo_cli

#endif
