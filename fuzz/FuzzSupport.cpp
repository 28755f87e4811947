/*
 * Ends a fuzzing run on a failed check, compares raw bytes, and puts input into a file for readers
 * that take a path. The first InputFile call creates the folder, later calls write into the same
 * one, and a failed write ends the run through Broken.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace tolvo_fuzz {

void Broken(const char* file, int line, const std::string& what)
{
    std::fprintf(stderr, "\n==== broken invariant: %s (%s:%d)\n", what.c_str(), file, line);
    std::fflush(stderr);
    std::abort();
}

namespace {

// A folder of this process's own, removed again at exit. /dev/shm keeps the writes off the
// disk where there is one.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        path = base / ("tolvo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path, ec);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::string& InputFile(std::string_view bytes, std::string_view extension)
{
    static Folder folder;
    static std::string path;
    // The caller gets a reference to this one string, so the next call also changes the path an
    // earlier caller still holds.
    path = (folder.path / ("input" + std::string(extension))).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write error shows in the state tested
    // next.
    out.close();
    if (!out) Broken(__FILE__, __LINE__, "cannot write " + path);
    return path;
}

bool SameBytes(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace tolvo_fuzz
