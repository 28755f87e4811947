#include "host/platform/FileBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "host/platform/Paths.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int code) { return std::generic_category().message(code); }

// How writing a new file went: done; not done because the name is taken or nothing could be
// created; or failed after the file was created (it must then be removed).
enum class Written { Done, Exists, NotCreated, Failed };

#if defined(_WIN32)

// Creates `path` (which must not exist yet), writes every byte and forces them to the disk.
Written WriteNewFile(const fs::path& path, std::span<const uint8_t> bytes, std::string& why)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return Written::Exists;
        why = "cannot be created (error " + std::to_string(code) + ")";
        return Written::NotCreated;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written == chunk;
        done += written;
    }
    ok = ok && FlushFileBuffers(file) != 0;
    ok = CloseHandle(file) != 0 && ok;
    if (!ok) {
        why = "cannot be written (error " + std::to_string(GetLastError()) + ")";
        return Written::Failed;
    }
    return Written::Done;
}

void SyncFolder(const fs::path&) {}

#else

// Creates `path` (which must not exist yet), writes every byte and forces them to the disk.
Written WriteNewFile(const fs::path& path, std::span<const uint8_t> bytes, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return Written::Exists;
    if (fd < 0) {
        why = ErrnoText(errno);
        return Written::NotCreated;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? ErrnoText(errno) : "the disk took no more bytes";
            ::close(fd);
            return Written::Failed;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        why = ErrnoText(errno);
        ::close(fd);
        return Written::Failed;
    }
    if (::close(fd) != 0) {
        why = ErrnoText(errno);
        return Written::Failed;
    }
    return Written::Done;
}

// Makes the rename itself last across a crash; a failure here changes nothing already done.
void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

// A name for the new file beside the target that no other save uses at the same time.
fs::path TemporaryBeside(const fs::path& target, int attempt)
{
    static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    const std::string tag =
        "." + std::to_string(process) + "-" + std::to_string(counter++) + "-" + std::to_string(attempt) + ".tmp";
    const std::string name = Utf8FromPath(target.filename());
    // Where the target's name is near the longest a file name may be (255), the temporary
    // takes a short name that says only that it is Tolvo's: it must fit wherever the target fits.
    std::string temporary = "." + name + tag;
    if (temporary.size() > 255) temporary = ".tolvo" + tag;
    return target.parent_path() / PathFromUtf8(temporary);
}

} // namespace

namespace {

// Reads the whole file into `out` (a vector of bytes or a string). A file is read only when it
// is a regular file no larger than `max_size`: a device or a pipe could feed bytes without end,
// or none and never end. The read must end where the file's size said it would: a read that
// stops short (an error of the device, a file cut while it is read) is an error, never a
// shorter file taken for the whole.
template <class Buffer>
bool ReadWhole(const std::string& path_utf8, uint64_t max_size, Buffer& result, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = path_utf8 + ": " + why;
        return false;
    };
    const std::string too_large = "is larger than " + std::to_string(max_size) + " bytes";
    const fs::path path = PathFromUtf8(path_utf8);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail("cannot be read: " + (ec ? ec.message() : ErrnoText(ENOENT)));
    if (fs::is_directory(status)) return fail("is a folder, not a file");
    if (!fs::is_regular_file(status)) return fail("is not a regular file");
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("cannot be read: " + ec.message());
    if (size > max_size) return fail(too_large);
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) return fail("cannot be read: " + ErrnoText(errno));
    Buffer out;
    std::string why;
    try {
        // One byte more than the size, so that a file grown since it was measured shows.
        out.resize(static_cast<size_t>(size) + 1);
        size_t done = 0;
        for (;;) {
            if (done == out.size()) {
                if (out.size() > max_size) {
                    why = too_large;
                    break;
                }
                out.resize(static_cast<size_t>(std::min<uint64_t>(max_size + 1, uint64_t{out.size()} * 2)));
            }
            errno = 0;
            const size_t n = std::fread(out.data() + done, 1, out.size() - done, file);
            done += n;
            if (n != 0) continue;
            if (std::ferror(file) != 0)
                why = "cannot be read to its end: " + (errno != 0 ? ErrnoText(errno) : std::string("the read failed"));
            break;
        }
        if (why.empty() && done < size)
            why = "was cut short while it was read (" + std::to_string(done) + " of " + std::to_string(size) + " bytes)";
        out.resize(done);
    } catch (const std::bad_alloc&) {
        why = "cannot be read: not enough memory for its " + std::to_string(size) + " bytes";
    }
    std::fclose(file);
    if (!why.empty()) return fail(why);
    result = std::move(out);
    return true;
}

} // namespace

bool ReadFileBytes(const std::string& path_utf8, uint64_t max_size, std::vector<uint8_t>& bytes, std::string* error)
{
    return ReadWhole(path_utf8, max_size, bytes, error);
}

bool ReadFileText(const std::string& path_utf8, uint64_t max_size, std::string& text, std::string* error)
{
    return ReadWhole(path_utf8, max_size, text, error);
}

bool ReplaceFileBytes(const std::string& path_utf8, std::span<const uint8_t> bytes, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = path_utf8 + ": " + why;
        return false;
    };
    const fs::path target = PathFromUtf8(path_utf8);
    if (target.filename().empty()) return fail("names no file");
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail("cannot be saved: the folder " + Utf8FromPath(folder) + " does not exist");
    if (fs::is_directory(target, ec)) return fail("cannot be saved: it is a folder");

    fs::path temporary;
    std::string why = "no free name for a temporary file beside it";
    Written written = Written::Exists;
    for (int attempt = 0; attempt < 16 && written == Written::Exists; ++attempt) {
        temporary = TemporaryBeside(target, attempt);
        written = WriteNewFile(temporary, bytes, why);
    }
    if (written != Written::Done) {
        if (written == Written::Failed) fs::remove(temporary, ec);
        return fail("cannot be saved: " + why);
    }
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old)) fs::permissions(temporary, old.permissions(), ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        return fail("cannot be saved: " + reason);
    }
    SyncFolder(folder);
    return true;
}

} // namespace host
