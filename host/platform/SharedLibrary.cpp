#include "SharedLibrary.h"

#include "Paths.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/FileBytes.h"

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

// Reads a little- or big-endian whole number of `n` bytes at `at`; false when it is past `b`.
bool Read(const std::vector<uint8_t>& b, uint64_t at, unsigned n, bool big, uint64_t& out)
{
    if (at > b.size() || n > b.size() - at) return false;
    out = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t byte = b[static_cast<size_t>(at) + (big ? i : n - 1 - i)];
        out = (out << 8) | byte;
    }
    return true;
}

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
bool CheckElf(const std::vector<uint8_t>& b, std::string& why)
{
    const uint64_t size = b.size();
    const bool wide = b[4] == 2;
    const bool big = b[5] == 2;
    uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    const bool header = wide ? Read(b, 0x20, 8, big, phoff) && Read(b, 0x28, 8, big, shoff) && Read(b, 0x36, 2, big, phentsize) &&
                                   Read(b, 0x38, 2, big, phnum) && Read(b, 0x3A, 2, big, shentsize) && Read(b, 0x3C, 2, big, shnum)
                             : Read(b, 0x1C, 4, big, phoff) && Read(b, 0x20, 4, big, shoff) && Read(b, 0x2A, 2, big, phentsize) &&
                                   Read(b, 0x2C, 2, big, phnum) && Read(b, 0x2E, 2, big, shentsize) && Read(b, 0x30, 2, big, shnum);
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
        const bool ok = wide ? Read(b, at + 8, 8, big, offset) && Read(b, at + 0x20, 8, big, filesz)
                             : Read(b, at + 4, 4, big, offset) && Read(b, at + 0x10, 4, big, filesz);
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
bool CheckPe(const std::vector<uint8_t>& b, std::string& why)
{
    const uint64_t size = b.size();
    uint64_t pe = 0, signature = 0, sections = 0, optional = 0;
    if (!Read(b, 0x3C, 4, false, pe) || !Read(b, pe, 4, false, signature) || !Read(b, pe + 6, 2, false, sections) ||
        !Read(b, pe + 20, 2, false, optional)) {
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
        Read(b, table + i * 40 + 16, 4, false, raw_size);
        Read(b, table + i * 40 + 20, 4, false, raw_at);
        if (raw_size != 0 && !Within(size, raw_at, 1, raw_size)) {
            why = CutShort(size, "sections");
            return false;
        }
    }
    return true;
}

} // namespace

bool CheckLibraryFile(const std::string& path_utf8, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // A library maps the file into memory: a part its headers promise but the file lacks
    // would end the process (SIGBUS) when touched, rather than fail to load.
    if (!ReadFileBytes(path_utf8, uint64_t{1} << 30, bytes, &why)) {
        if (error != nullptr) *error = why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
        return false;
    }
    bool ok = true;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7f" "ELF", 4) == 0) {
        ok = bytes.size() >= 6 && CheckElf(bytes, why);
        if (bytes.size() < 6) why = CutShort(bytes.size(), "header's fields");
    } else if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') {
        ok = CheckPe(bytes, why);
    } else if (bytes.size() < 64) {
        ok = false;
        why = "the file is too short to be a library (" + std::to_string(bytes.size()) + " bytes)";
    }
    if (!ok && error != nullptr) *error = why;
    return ok;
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
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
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

std::string ExecutableFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            const size_t slash = path.find_last_of(L"\\/");
            return Utf8FromWide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
        }
        buffer.resize(buffer.size() * 2);
    }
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

std::string ExecutableFolder()
{
#if defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1);
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
    std::string path(buffer.data());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
#elif defined(__linux__)
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
#else
    return {};
#endif
}

#endif

} // namespace host
