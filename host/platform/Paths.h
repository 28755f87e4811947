// Paths are UTF-8 in the host; these convert them to and from the file system's own form.
#ifndef TOLVO_HOST_PATHS_H
#define TOLVO_HOST_PATHS_H

#include <filesystem>
#include <string>

namespace host {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace host

#endif
