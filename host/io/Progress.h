// How a long export tells how far it has come: the caller, who knows how many polygons the
// export holds, hands the writer a Progress of that total in its options, and the writer makes
// one call, Advance, for each polygon it has written. The Progress shows the fraction now and
// then. Writers given none pay one comparison a call.
#ifndef TOLVO_HOST_IO_PROGRESS_H
#define TOLVO_HOST_IO_PROGRESS_H

#include <cstdint>

namespace host::io {

class Progress {
public:
    explicit Progress(uint64_t total) : total_(total), step_(total / 256 + 1), next_(step_) {}
    virtual ~Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `units` more of the total are done; shown every 1/256 of the total.
    void Add(uint64_t units)
    {
        done_ += units;
        if (done_ >= next_) {
            Show(done_ < total_ ? done_ : total_, total_);
            next_ = done_ + step_;
        }
    }

protected:
    // `done` of `total`, `done` never falling; on the writer's thread.
    virtual void Show(uint64_t done, uint64_t total) = 0;

private:
    uint64_t total_;
    uint64_t step_;
    uint64_t next_;
    uint64_t done_ = 0;
};

// The writer's one call: `units` (a polygon) more written.
inline void Advance(Progress* progress, uint64_t units = 1)
{
    if (progress != nullptr) progress->Add(units);
}

} // namespace host::io

#endif
