// A fresh folder under the system's temporary folder, removed with everything in it at the
// end; and whole files read and written as bytes.
#ifndef TOLVO_TEST_TEMPFOLDER_H
#define TOLVO_TEST_TEMPFOLDER_H

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvo_test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `name` inside the folder, as the UTF-8 path the host takes.
    std::string File(std::string_view name) const;
    // The names of what the folder holds, sorted.
    std::vector<std::string> Names() const;
    // Writes `text` into the file `name` in the folder and answers its path.
    std::string Write(std::string_view name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);
std::string ReadText(const std::filesystem::path& path);

} // namespace tolvo_test

#endif
