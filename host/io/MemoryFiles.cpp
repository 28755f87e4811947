/*
 * Keeps an export's files in memory: Add opens a stream whose buffer appends straight to that
 * file's string, and Take hands over the strings and empties the list.
 */
#include <streambuf>

#include "host/io/OutputSink.h"

namespace host::io {

// Appends what is written to a string, which grows as a vector does: the writers' large
// buffers are written in few calls, each appended once.
class MemoryFiles::Buffer final : public std::streambuf {
public:
    explicit Buffer(std::string& bytes) : bytes_(bytes) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        bytes_.append(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        // An eof carries no character to append; not_eof keeps the answer from being eof, which
        // would mean failure.
        if (!traits_type::eq_int_type(c, traits_type::eof())) bytes_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    std::string& bytes_;
};

MemoryFiles::MemoryFiles() = default;
MemoryFiles::~MemoryFiles() = default;

std::ostream* MemoryFiles::Add(const std::string& target, std::string* error, bool)
{
    for (const auto& open : files_)
        if (open->file.name == target) {
            if (error != nullptr) *error = target + ": another file of this export has the same name";
            return nullptr;
        }
    // The buffer refers to the string inside this Open, so the Open has its own heap block and
    // stays put when files_ grows.
    auto open = std::make_unique<Open>();
    open->file.name = target;
    open->buffer = std::make_unique<Buffer>(open->file.bytes);
    open->stream = std::make_unique<std::ostream>(open->buffer.get());
    files_.push_back(std::move(open));
    return files_.back()->stream.get();
}

std::vector<MemoryFiles::File> MemoryFiles::Take()
{
    std::vector<File> files;
    files.reserve(files_.size());
    for (auto& open : files_) {
        // The stream goes before the buffer it points to, and both before their string is moved
        // away; pointers from Add end here.
        open->stream.reset();
        open->buffer.reset();
        files.push_back(std::move(open->file));
    }
    files_.clear();
    return files;
}

} // namespace host::io
