#include "SharedLibrary.h"

#include "Paths.h"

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
