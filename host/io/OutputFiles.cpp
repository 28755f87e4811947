#include "host/io/OutputFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <streambuf>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/platform/Paths.h"
#include "host/model/Text.h"

namespace host::io {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& path) { return Utf8FromPath(path); }
std::string ErrnoText(int code) { return std::generic_category().message(code); }

// ---- Temporary names -------------------------------------------------------------------

// The longest file name most file systems take (bytes on Linux and macOS, UTF-16 units on
// Windows).
constexpr size_t kMaxNameLength = 255;

std::string Hex8(uint32_t v)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
    return text;
}

// FNV-1a: a short tag of the target's name for temporary names that cannot hold the name.
uint32_t NameHash(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

size_t NameLength(const std::string& utf8)
{
#if defined(_WIN32)
    return WideFromUtf8(utf8).size();
#else
    return utf8.size();
#endif
}

// The two forms of a temporary name for `target`: ".<name>.<8 hex>.tmp", which says whose it
// is, and, where that would be longer than a file name may be, ".tolvo.<hash of the name>.<8
// hex>.tmp", which fits wherever the target fits. Both are hidden, and both are known to the
// clean-up of stale files below.
std::string LongPrefix(const std::string& name) { return "." + name + "."; }
std::string ShortPrefix(const std::string& name) { return ".tolvo." + Hex8(NameHash(name)) + "."; }
constexpr const char* kSuffix = ".tmp";

fs::path TemporaryName(const fs::path& target, uint32_t random)
{
    const std::string name = Utf8FromPath(target.filename());
    std::string candidate = LongPrefix(name) + Hex8(random) + kSuffix;
    if (NameLength(candidate) > kMaxNameLength) candidate = ShortPrefix(name) + Hex8(random) + kSuffix;
    return target.parent_path() / PathFromUtf8(candidate);
}

// Whether `file` (a name in the target's folder) is a temporary name of `target`.
bool IsTemporaryOf(const std::string& file, const std::string& target_name)
{
    const auto matches = [&](const std::string& prefix) {
        if (file.size() != prefix.size() + 8 + std::strlen(kSuffix) || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - 4, 4, kSuffix) != 0)
            return false;
        for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(file[i]))) return false;
        return true;
    };
    return matches(LongPrefix(target_name)) || matches(ShortPrefix(target_name));
}

uint32_t RandomTag()
{
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard guard(lock);
    return static_cast<uint32_t>(random());
}

// ---- Files removed on a signal ---------------------------------------------------------

// The paths of the temporary files that exist, for a signal handler to remove: it may do no
// more than read these slots and call unlink, so the paths are made before a slot takes them.
constexpr int kSlots = 64;
std::atomic<char*> g_slots[kSlots];

#if defined(_WIN32)
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

extern "C" void RemoveTemporariesAndDie(int signal_number)
{
    for (auto& slot : g_slots) {
        if (char* path = slot.load()) {
#if defined(_WIN32)
            _wunlink(reinterpret_cast<const wchar_t*>(path));
#else
            ::unlink(path);
#endif
        }
    }
    // The handler was installed to run once: the signal, raised again, ends the process as
    // it would have without it.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void InstallSignalHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(_WIN32)
        std::signal(SIGINT, RemoveTemporariesAndDie);
        std::signal(SIGTERM, RemoveTemporariesAndDie);
#else
        // SIGPIPE comes when the standard output is a pipe closed early (the run's message
        // is written before the commit, while the temporaries exist), SIGXFSZ when a file
        // passes the process's file-size limit: both end the process as the others do.
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
            struct sigaction old {};
            if (sigaction(s, nullptr, &old) != 0) continue;
            // A signal ignored (nohup) or handled by the program already is left alone.
            if (old.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndDie;
            sigemptyset(&action.sa_mask);
            sigaction(s, &action, nullptr);
        }
#endif
    });
}

int Remember(const fs::path& path)
{
    InstallSignalHandlers();
    const auto& native = path.native();
    auto* copy = new NativeChar[native.size() + 1];
    std::copy(native.begin(), native.end(), copy);
    copy[native.size()] = 0;
    for (int i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (g_slots[i].compare_exchange_strong(expected, reinterpret_cast<char*>(copy))) return i;
    }
    delete[] copy; // more files at once than slots: this one is cleaned up by the next run
    return -1;
}

void Forget(int& slot)
{
    if (slot < 0) return;
    char* path = g_slots[slot].exchange(nullptr);
    delete[] reinterpret_cast<NativeChar*>(path);
    slot = -1;
}

// Holds SIGINT, SIGTERM and SIGHUP back while the renames of a commit run, so that a commit is
// never left half done; a signal that came meanwhile is delivered after.
class SignalsHeld {
public:
#if defined(_WIN32)
    SignalsHeld() {}
#else
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
#endif
};

// ---- Files -----------------------------------------------------------------------------

#if defined(_WIN32)

int OpenNew(const fs::path& path)
{
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, size_t n)
{
    return _write(fd, data, static_cast<unsigned>(std::min<size_t>(n, 1u << 30)));
}
int SyncFile(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
// Windows removes no file another process holds open: a temporary being written is safe from
// the clean-up, which only tries.
void RemoveIfStale(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}
bool StillLinked(int) { return true; }

#else

int OpenNew(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // The lock says that the file is being written: the clean-up of stale files leaves it.
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}
int WriteSome(int fd, const char* data, size_t n) { return static_cast<int>(::write(fd, data, std::min<size_t>(n, 1u << 30))); }
int SyncFile(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
// A temporary no process holds its lock on is left from a run that was killed.
void RemoveIfStale(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}
// Whether the file `fd` was opened on still has a name: the clean-up of another run may have
// taken it for stale between its creation and its lock.
bool StillLinked(int fd)
{
    struct stat s {};
    return ::fstat(fd, &s) == 0 && s.st_nlink > 0;
}

#endif

void RemoveStaleTemporaries(const fs::path& target)
{
    const std::string name = Utf8FromPath(target.filename());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
        if (IsTemporaryOf(Utf8FromPath(entry.path().filename()), name)) RemoveIfStale(entry.path());
    }
}

// Creates a temporary file beside `target`, exclusively (an existing file of that name is
// never written over). -1, with the reason, when none can be created.
int CreateTemporary(const fs::path& target, fs::path& temporary, std::string& reason)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(target, RandomTag());
        const int fd = OpenNew(temporary);
        if (fd >= 0) {
            if (StillLinked(fd)) return fd;
            CloseFile(fd);
            continue;
        }
        if (errno != EEXIST) {
            reason = ErrnoText(errno);
            return -1;
        }
    }
    reason = "no free temporary name";
    return -1;
}

// Commits into one folder take turns; the lock ends with the object. `durable`: the folder is
// forced to the disk when the lock ends, so that renames made under it outlast a crash.
class FolderLock {
public:
    FolderLock(const fs::path& folder, bool durable) : durable_(durable)
    {
#if defined(_WIN32)
        std::wstring name = L"Local\\tolvo-commit-";
        std::error_code ec;
        std::wstring folder_name = fs::absolute(folder, ec).lexically_normal().native();
        for (wchar_t& c : folder_name) c = static_cast<wchar_t>(towlower(c));
        name += std::to_wstring(NameHash(Utf8FromWide(folder_name)));
        handle_ = CreateMutexW(nullptr, FALSE, name.c_str());
        if (handle_ != nullptr) WaitForSingleObject(handle_, INFINITE);
#else
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
#endif
    }
    ~FolderLock()
    {
#if defined(_WIN32)
        if (handle_ != nullptr) {
            ReleaseMutex(handle_);
            CloseHandle(handle_);
        }
#else
        if (fd_ >= 0) {
            // A failure here changes nothing done.
            if (durable_) ::fsync(fd_);
            ::close(fd_);
        }
#endif
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    bool durable_;
#if defined(_WIN32)
    HANDLE handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The file a path names: absolute, without "." and "..", through symbolic links, also a link
// to a file that does not exist yet (which writing through it would create).
fs::path Resolved(const std::string& utf8)
{
    std::error_code ec;
    fs::path p = fs::absolute(PathFromUtf8(utf8), ec).lexically_normal();
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = (to.is_absolute() ? to : p.parent_path() / to).lexically_normal();
    }
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p : canonical;
}

} // namespace

// ---- The stream buffer -----------------------------------------------------------------

// Writes to a file descriptor through a buffer of its own, and keeps the reason of the first
// failure (a full disk: ENOSPC), which a std::ofstream forgets.
class OutputFiles::Sink : public std::streambuf {
public:
    explicit Sink(int fd) : fd_(fd), buffer_(size_t{1} << 16) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    ~Sink() override
    {
        if (fd_ >= 0) CloseFile(fd_);
    }

    // Writes what is left, forces it to the disk when `durable`, and closes the file.
    bool Finish(bool durable)
    {
        Drain();
        if (error_ == 0 && durable && SyncFile(fd_) != 0) error_ = errno;
        if (CloseFile(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
        return error_ == 0;
    }
    // Closes the file without caring for what is left.
    void Abandon()
    {
        if (fd_ >= 0) CloseFile(fd_);
        fd_ = -1;
    }
    std::string Reason() const { return error_ != 0 ? ErrnoText(error_) : "the write failed"; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // Large pieces go to the file directly rather than through the buffer.
        if (n < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(s, n);
        if (!Drain() || !WriteAll(s, static_cast<size_t>(n))) return 0;
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool WriteAll(const char* data, size_t n)
    {
        while (n > 0 && error_ == 0) {
            const int done = WriteSome(fd_, data, n);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                error_ = done < 0 ? errno : ENOSPC;
                break;
            }
            data += done;
            n -= static_cast<size_t>(done);
        }
        return error_ == 0;
    }
    bool Drain()
    {
        if (fd_ < 0) return false;
        const bool ok = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return ok;
    }

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// ---- OutputFiles -----------------------------------------------------------------------

bool SameFile(const std::string& a, const std::string& b)
{
    const fs::path pa = Resolved(a), pb = Resolved(b);
    if (pa == pb) return true;
    std::error_code ec;
    if (fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec)) return true;
#if defined(_WIN32)
    // Windows's file systems ignore case: tree.GLB is tree.glb there, also before either exists.
    std::wstring wa = pa.native(), wb = pb.native();
    for (wchar_t& c : wa) c = static_cast<wchar_t>(towlower(c));
    for (wchar_t& c : wb) c = static_cast<wchar_t>(towlower(c));
    if (wa == wb) return true;
#elif defined(__APPLE__)
    // So do macOS's by default (here for ASCII letters).
    if (SameIgnoringAsciiCase(pa.native(), pb.native())) return true;
#endif
    return false;
}

OutputFiles::~OutputFiles() { Discard(); }

std::ostream* OutputFiles::Add(const std::string& target_utf8, std::string* error, bool durable)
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
    for (const Staged& f : files_)
        if (SameFile(Shown(f.target), Shown(target))) {
            *error = "cannot write " + Shown(target) + ": it is the same file as " + Shown(f.target) +
                     ", which this export writes too";
            return nullptr;
        }
    {
        // Not while another run commits into the folder: its old files wait under temporary
        // names then, with no lock on them. What the clean-up removes needs no sync: a stale
        // file that a crash brings back is removed again by the next run.
        FolderLock lock(folder, false);
        RemoveStaleTemporaries(target);
    }
    std::string reason;
    fs::path temporary;
    const int fd = CreateTemporary(target, temporary, reason);
    if (fd < 0) {
        *error = "cannot write " + Shown(target) + ": " + reason;
        return nullptr;
    }
    Staged staged;
    staged.target = target;
    staged.temporary = temporary;
    staged.slot = Remember(temporary);
    staged.sink = std::make_shared<Sink>(fd);
    staged.stream = std::make_unique<std::ostream>(staged.sink.get());
    staged.durable = durable;
    files_.push_back(std::move(staged));
    targets_.push_back(Shown(target));
    return files_.back().stream.get();
}

bool OutputFiles::Commit(std::string* error)
{
    std::vector<fs::path> folders;
    for (const Staged& f : files_) folders.push_back(f.target.parent_path());
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // Taken before the files are closed: a closed temporary holds no lock of its own any more,
    // and the clean-up of another run, which takes the folder's lock, would take it for stale.
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (const fs::path& folder : folders) locks.push_back(std::make_unique<FolderLock>(folder, true));

    for (Staged& f : files_) {
        f.stream->flush();
        if (!f.sink->Finish(f.durable) || f.stream->bad()) {
            *error = "cannot write " + Shown(f.target) + ": " + f.sink->Reason();
            Discard();
            return false;
        }
    }
#if !defined(_WIN32)
    // A replaced file keeps its permissions (a private 0600 file stays private).
    for (Staged& f : files_) {
        struct stat old {};
        if (::stat(f.target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::chmod(f.temporary.c_str(), old.st_mode & 07777);
    }
#endif

    SignalsHeld held;

    // Each old file is kept under a temporary name until every new one is in place: as a
    // second link to it where the file system has them, so that the target never goes
    // missing, else by renaming it aside. The file renamed last keeps none: no rename after it
    // can fail and call its old file back, a failure of its own rename leaves the target as it
    // was, and its rename replaces the old file in one step.
    struct Done {
        Staged* file;
        fs::path backup; // empty: there was no old file
    };
    std::vector<Done> done;
    std::string failure;
    for (auto it = files_.rbegin(); it != files_.rend() && failure.empty(); ++it) {
        std::error_code ec;
        fs::path backup;
        const fs::file_status old = fs::symlink_status(it->target, ec);
        if (fs::is_directory(old)) {
            failure = "cannot write " + Shown(it->target) + ": it is a folder";
            break;
        }
        if (fs::exists(old) && std::next(it) != files_.rend()) {
            backup = TemporaryName(it->target, RandomTag());
            fs::create_hard_link(it->target, backup, ec);
            if (ec) {
                ec.clear();
                fs::rename(it->target, backup, ec);
                if (ec) {
                    failure = "cannot write " + Shown(it->target) + ": " + ec.message();
                    break;
                }
            }
        }
        fs::rename(it->temporary, it->target, ec);
        if (ec) {
            failure = "cannot write " + Shown(it->target) + ": " + ec.message();
            std::error_code ignored;
            // The old file, where it was renamed aside, goes back; a second link just goes.
            if (!backup.empty() && !fs::exists(fs::symlink_status(it->target, ignored))) fs::rename(backup, it->target, ignored);
            else if (!backup.empty()) fs::remove(backup, ignored);
            break;
        }
        Forget(it->slot);
        it->temporary.clear();
        done.push_back({&*it, backup});
    }
    if (!failure.empty()) {
        for (auto d = done.rbegin(); d != done.rend(); ++d) {
            std::error_code ec;
            if (d->backup.empty()) fs::remove(d->file->target, ec);
            else fs::rename(d->backup, d->file->target, ec);
        }
        *error = failure + "; every file is as it was";
        Discard();
        return false;
    }
    for (const Done& d : done) {
        std::error_code ec;
        if (!d.backup.empty()) fs::remove(d.backup, ec);
    }
    files_.clear();
    return true;
}

void OutputFiles::Discard()
{
    for (Staged& f : files_) {
        f.stream.reset();
        if (f.sink) f.sink->Abandon();
        std::error_code ec;
        if (!f.temporary.empty()) fs::remove(f.temporary, ec);
        Forget(f.slot);
    }
    files_.clear();
}

} // namespace host::io
