// Whole files as bytes: read at once, and written so that the old file stays until the new
// one is complete.
#ifndef TOLVO_HOST_FILEBYTES_H
#define TOLVO_HOST_FILEBYTES_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// Reads the file at `path_utf8` (read-only; the file is not changed). False, with
// "<path>: <why>", when it cannot be read to its end, is no regular file (a folder, a device,
// a pipe) or is larger than `max_size` bytes.
bool ReadFileBytes(const std::string& path_utf8, uint64_t max_size, std::vector<uint8_t>& bytes, std::string* error);
bool ReadFileText(const std::string& path_utf8, uint64_t max_size, std::string& text, std::string* error);

// The largest text file a user hands the host (a parameters file, a leaf shape): far above
// any real one (a leaf of a million polygons is some 60 MB of OBJ).
inline constexpr uint64_t kMaxInputFileSize = uint64_t{256} << 20; // 256 MiB
// The largest resource file of a plug-in (a description, a string table).
inline constexpr uint64_t kMaxResourceFileSize = uint64_t{16} << 20; // 16 MiB

// Writes `bytes` to a new file beside `path_utf8` and renames it over the target when every
// byte is on disk, so that a failure at any point leaves an existing file as it was. The new
// file takes an existing file's permissions. False, with "<path>: <why>", on failure; no
// temporary file is left behind.
bool ReplaceFileBytes(const std::string& path_utf8, std::span<const uint8_t> bytes, std::string* error);

} // namespace host

#endif
