// Paths are UTF-8 in the host; these convert them to and from the file system's own form.
#ifndef TOLVO_HOST_PATHS_H
#define TOLVO_HOST_PATHS_H

#include <filesystem>
#include <string>

namespace host {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

#if defined(_WIN32)
// Windows's own functions take and give UTF-16. Empty for text that is not valid UTF-8; a
// lone surrogate in UTF-16 (which file names may hold) becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
#endif

} // namespace host

#endif
