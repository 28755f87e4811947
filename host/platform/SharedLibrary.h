// A shared library opened at run time, behind one interface for every platform.
#ifndef TOLVO_HOST_SHAREDLIBRARY_H
#define TOLVO_HOST_SHAREDLIBRARY_H

#include <string>

namespace host {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    ~SharedLibrary() { Close(); }

    // Opens the library at `path_utf8`; false, with the system's reason, when it cannot.
    bool Open(const std::string& path_utf8, std::string* error);
    // The address of an exported function, or null.
    void* Symbol(const char* name) const;
    void Close();
    bool is_open() const { return handle_ != nullptr; }
    // The system's handle: equal for two opens of the same library, which share its globals.
    const void* native_handle() const { return handle_; }

    // The file-name extension of a plug-in library on this platform (".so", ".dll", ".dylib").
    static const char* Extension();

private:
    void* handle_ = nullptr;
};

// Checks what can be checked of a library file before it is loaded: a regular file whose
// headers (ELF or PE) describe no more than the file holds. False, with the reason, when not.
bool CheckLibraryFile(const std::string& path_utf8, std::string* error);

// The running executable's file (UTF-8), or empty.
std::string ExecutablePath();
// The folder of the running executable (UTF-8), or empty.
std::string ExecutableFolder();

} // namespace host

#endif
