#include "OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "platform/Paths.h"

namespace host::io {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& path) { return Utf8FromPath(path); }

// Creates `path` empty; false, with errno set, when it cannot, and EEXIST when it exists: an
// existing file is never opened.
bool CreateNew(const fs::path& path)
{
#if defined(_WIN32)
    // Windows paths are UTF-16; its C runtime's fopen knows no "x".
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    _close(fd);
    return true;
#else
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
#endif
}

// A name beside `target` that nothing uses yet, created empty and exclusively (so that an
// existing file of that name is never written over). Empty when none can be created.
fs::path CreateTemporary(const fs::path& target, std::string* reason)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        fs::path candidate = target.parent_path() / ("." + Utf8FromPath(target.filename()) + suffix);
        if (CreateNew(candidate)) return candidate;
        if (errno != EEXIST) {
            *reason = std::strerror(errno);
            return {};
        }
    }
    *reason = "no free temporary name";
    return {};
}

} // namespace

OutputFiles::~OutputFiles() { Discard(); }

std::ostream* OutputFiles::Add(const std::string& target_utf8, std::string* error)
{
    std::error_code ec;
    const fs::path target = fs::absolute(PathFromUtf8(target_utf8), ec).lexically_normal();
    const fs::path folder = target.parent_path();
    if (ec || target.filename().empty()) {
        *error = target_utf8 + ": is no file name";
        return nullptr;
    }
    if (!fs::is_directory(folder, ec)) {
        *error = "cannot write " + Shown(target) + ": the folder " + Shown(folder) + " does not exist";
        return nullptr;
    }
    if (fs::is_directory(target, ec)) {
        *error = "cannot write " + Shown(target) + ": it is a folder";
        return nullptr;
    }
    std::string reason;
    fs::path temporary = CreateTemporary(target, &reason);
    if (temporary.empty()) {
        *error = "cannot write " + Shown(target) + ": " + reason;
        return nullptr;
    }
    auto stream = std::make_unique<std::ofstream>(temporary, std::ios::binary | std::ios::trunc);
    if (!*stream) {
        *error = "cannot write " + Shown(target) + ": " + std::strerror(errno);
        fs::remove(temporary, ec);
        return nullptr;
    }
    files_.push_back({target, std::move(temporary), std::move(stream)});
    targets_.push_back(Shown(target));
    return files_.back().stream.get();
}

bool OutputFiles::Commit(std::string* error)
{
    for (Staged& f : files_) {
        errno = 0;
        f.stream->flush();
        f.stream->close();
        if (f.stream->fail()) {
            *error = "cannot write " + Shown(f.target) + ": " + (errno != 0 ? std::strerror(errno) : "the write failed");
            Discard();
            return false;
        }
    }
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        std::error_code ec;
        fs::rename(it->temporary, it->target, ec);
        if (ec) {
            *error = "cannot write " + Shown(it->target) + ": " + ec.message();
            // The files renamed already belong to this export and cannot stand alone (a .bin
            // without its .gltf): they go too.
            for (auto done = files_.rbegin(); done != it; ++done) fs::remove(done->target, ec);
            Discard();
            return false;
        }
        it->temporary.clear();
    }
    files_.clear();
    return true;
}

void OutputFiles::Discard()
{
    for (Staged& f : files_) {
        f.stream.reset();
        std::error_code ec;
        if (!f.temporary.empty()) fs::remove(f.temporary, ec);
    }
    files_.clear();
}


} // namespace host::io
