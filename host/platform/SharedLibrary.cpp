#include "host/platform/SharedLibrary.h"

#include "host/platform/Paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif
#endif

namespace host {

namespace {

// The header fields of a library file, read where they are: the tables are small, the file
// may not be (and a copy of a whole library in memory is no help to the loader).
class FileView {
public:
    FileView(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
    uint64_t size() const { return size_; }
    // Reads a little- or big-endian whole number of `n` bytes (at most 8) at `at`; false when
    // it is past the end.
    bool Read(uint64_t at, unsigned n, bool big, uint64_t& out) const
    {
        if (at > size_ || n > size_ - at) return false;
        unsigned char bytes[8];
#if defined(_WIN32)
        if (_fseeki64(file_, static_cast<long long>(at), SEEK_SET) != 0) return false;
#else
        if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return false;
#endif
        if (std::fread(bytes, 1, n, file_) != n) return false;
        out = 0;
        for (unsigned i = 0; i < n; ++i) out = (out << 8) | bytes[big ? i : n - 1 - i];
        return true;
    }

private:
    std::FILE* file_;
    uint64_t size_;
};

// Whether the range [offset, offset + count * size) lies within the file.
bool Within(uint64_t file, uint64_t offset, uint64_t count, uint64_t size)
{
    if (offset > file) return false;
    return size == 0 || count <= (file - offset) / size;
}

std::string CutShort(uint64_t size, const char* what)
{
    return "the file is cut short: its " + std::string(what) + " reach past its end at " + std::to_string(size) +
           " bytes (an interrupted copy or download?); install the plug-in again";
}

// The tables of an ELF file: its program headers, their segments, and its section headers.
bool CheckElf(const FileView& b, bool wide, bool big, std::string& why)
{
    const uint64_t size = b.size();
    uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    const bool header = wide ? b.Read(0x20, 8, big, phoff) && b.Read(0x28, 8, big, shoff) && b.Read(0x36, 2, big, phentsize) &&
                                   b.Read(0x38, 2, big, phnum) && b.Read(0x3A, 2, big, shentsize) && b.Read(0x3C, 2, big, shnum)
                             : b.Read(0x1C, 4, big, phoff) && b.Read(0x20, 4, big, shoff) && b.Read(0x2A, 2, big, phentsize) &&
                                   b.Read(0x2C, 2, big, phnum) && b.Read(0x2E, 2, big, shentsize) && b.Read(0x30, 2, big, shnum);
    if (!header) {
        why = CutShort(size, "header's fields");
        return false;
    }
    if (!Within(size, phoff, phnum, phentsize)) {
        why = CutShort(size, "program headers");
        return false;
    }
    for (uint64_t i = 0; i < phnum; ++i) {
        const uint64_t at = phoff + i * phentsize;
        uint64_t offset = 0, filesz = 0;
        const bool ok = wide ? b.Read(at + 8, 8, big, offset) && b.Read(at + 0x20, 8, big, filesz)
                             : b.Read(at + 4, 4, big, offset) && b.Read(at + 0x10, 4, big, filesz);
        if (!ok || !Within(size, offset, 1, filesz)) {
            why = CutShort(size, "segments");
            return false;
        }
    }
    if (shnum != 0 && !Within(size, shoff, shnum, shentsize)) {
        why = CutShort(size, "section headers");
        return false;
    }
    return true;
}

// The section table of a PE file (a Windows DLL) and the sections' data.
bool CheckPe(const FileView& b, std::string& why)
{
    const uint64_t size = b.size();
    uint64_t pe = 0, signature = 0, sections = 0, optional = 0;
    if (!b.Read(0x3C, 4, false, pe) || !b.Read(pe, 4, false, signature) || !b.Read(pe + 6, 2, false, sections) ||
        !b.Read(pe + 20, 2, false, optional)) {
        why = CutShort(size, "headers");
        return false;
    }
    if (signature != 0x00004550) {
        why = "the file is no plug-in library (it has no PE header)";
        return false;
    }
    const uint64_t table = pe + 24 + optional;
    if (!Within(size, table, sections, 40)) {
        why = CutShort(size, "section headers");
        return false;
    }
    for (uint64_t i = 0; i < sections; ++i) {
        uint64_t raw_size = 0, raw_at = 0;
        if (!b.Read(table + i * 40 + 16, 4, false, raw_size) || !b.Read(table + i * 40 + 20, 4, false, raw_at) ||
            (raw_size != 0 && !Within(size, raw_at, 1, raw_size))) {
            why = CutShort(size, "sections");
            return false;
        }
    }
    return true;
}

} // namespace

bool CheckLibraryFile(const std::string& path_utf8, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    // A library maps the file into memory: a part its headers promise but the file lacks
    // would end the process (SIGBUS) when touched, rather than fail to load.
    const std::filesystem::path path = PathFromUtf8(path_utf8);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("is not a regular file");
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(ec.message());
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) return fail(std::strerror(errno));
    const FileView view(file, size);
    uint64_t magic = 0, kind = 0, order = 0;
    std::string why;
    bool ok = true;
    if (view.Read(0, 4, true, magic) && magic == 0x7F454C46) { // "\x7fELF"
        ok = view.Read(4, 1, false, kind) && view.Read(5, 1, false, order);
        if (!ok) why = CutShort(size, "header's fields");
        else ok = CheckElf(view, kind == 2, order == 2, why);
    } else if (view.Read(0, 2, true, magic) && magic == 0x4D5A) { // "MZ"
        ok = CheckPe(view, why);
    } else if (size < 64) {
        ok = false;
        why = "the file is too short to be a library (" + std::to_string(size) + " bytes)";
    }
    std::fclose(file);
    return ok || fail(why);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

#if defined(_WIN32)

namespace {

std::string LastError()
{
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text != nullptr ? Utf8FromWide(text) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
}

} // namespace

bool SharedLibrary::Open(const std::string& path_utf8, std::string* error)
{
    Close();
    if (!CheckLibraryFile(path_utf8, error)) return false;
    const std::wstring wide = WideFromUtf8(path_utf8);
    if (wide.empty()) {
        if (error != nullptr) *error = "the path is no UTF-8 text";
        return false;
    }
    // The altered search path finds the libraries the plug-in needs in its own folder first.
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        if (error != nullptr) *error = LastError();
        return false;
    }
    handle_ = module;
    return true;
}

void* SharedLibrary::Symbol(const char* name) const
{
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void SharedLibrary::Close()
{
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

const char* SharedLibrary::Extension() { return ".dll"; }

std::string ExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return Utf8FromWide(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder()
{
    const std::string path = ExecutablePath();
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

#else

bool SharedLibrary::Open(const std::string& path_utf8, std::string* error)
{
    Close();
    if (!CheckLibraryFile(path_utf8, error)) return false;
    handle_ = dlopen(path_utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        if (error != nullptr) {
            const char* reason = dlerror();
            *error = reason != nullptr ? reason : "cannot be loaded";
        }
        return false;
    }
    return true;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

void SharedLibrary::Close()
{
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

#if defined(__APPLE__)
const char* SharedLibrary::Extension() { return ".dylib"; }
#else
const char* SharedLibrary::Extension() { return ".so"; }
#endif

std::string ExecutablePath()
{
#if defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1);
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
    return std::string(buffer.data());
#elif defined(__linux__)
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
#else
    return {};
#endif
}

std::string ExecutableFolder()
{
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

#endif

} // namespace host
