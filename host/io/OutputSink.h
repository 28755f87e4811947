// Where the writers put their files: each file is started by its name and written through a
// stream. OutputFiles stages files beside their targets on disk and commits them all or none;
// MemoryFiles keeps them in memory, for a caller that sends them on (the studio). A writer
// never learns which: the same bytes go into either.
#ifndef TOLVO_HOST_IO_OUTPUTSINK_H
#define TOLVO_HOST_IO_OUTPUTSINK_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host::io {

class OutputSink {
public:
    virtual ~OutputSink() = default;

    // Starts the file `target` (UTF-8: a path, or a name in memory) and answers the stream to
    // write it to; null, with the reason, when it cannot be made. `durable`: a file that is hard
    // to make again (a saved scene), which a sink on disk makes sure is on the disk.
    virtual std::ostream* Add(const std::string& target, std::string* error, bool durable = false) = 0;
};

// The files of an export, kept in memory in the order they were started.
class MemoryFiles final : public OutputSink {
public:
    struct File {
        std::string name; // as given to Add
        std::string bytes;
    };

    MemoryFiles();
    ~MemoryFiles() override;
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    std::ostream* Add(const std::string& target, std::string* error, bool durable = false) override;

    // The files written, their streams ended; the sink holds none after.
    std::vector<File> Take();

private:
    class Buffer; // a stream buffer that appends to a string
    struct Open {
        File file;
        std::unique_ptr<Buffer> buffer;
        std::unique_ptr<std::ostream> stream;
    };
    std::vector<std::unique_ptr<Open>> files_; // each where it is while its stream is written
};

} // namespace host::io

#endif
