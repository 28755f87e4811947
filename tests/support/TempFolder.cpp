/*
 * Manages a temporary folder and whole-file input and output on Windows and POSIX systems. The
 * folder's string methods speak UTF-8 and convert through the host's path functions, while the
 * free functions take filesystem paths. Text is passed through the byte functions, so line ends
 * are not translated.
 */
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include "host/platform/Paths.h"

namespace tolvo_test {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
#if defined(_WIN32)
    // The process id keeps test processes that run side by side apart, and the counter does so for
    // the folders of one process.
    static int counter = 0;
    path_ = fs::temp_directory_path() / ("tolvo-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
#else
    std::string pattern = (fs::temp_directory_path() / "tolvo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // A removal that fails is ignored, because the destructor must not throw.
    fs::remove_all(path_, ec);
}

std::string TempFolder::File(std::string_view name) const
{
    // A path made straight from a narrow string uses the system's encoding, which on Windows need
    // not be UTF-8. An absolute `name` would replace the folder, as operator/ does.
    return host::Utf8FromPath(path_ / host::PathFromUtf8(std::string(name)));
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(host::Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    // Stream buffer iterators take each byte as it is, white space included. An empty file gives
    // an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

void WriteText(const fs::path& path, std::string_view text)
{
    WriteBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string TempFolder::Write(std::string_view name, std::string_view text) const
{
    const std::string file = File(name);
    // File answered UTF-8, so the name is turned back into a path before opening.
    WriteText(host::PathFromUtf8(file), text);
    return file;
}

} // namespace tolvo_test
