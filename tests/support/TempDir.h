// A folder of its own for a test, removed with everything in it at the end.
#ifndef TOLVO_TEST_TEMPDIR_H
#define TOLVO_TEST_TEMPDIR_H

#include <filesystem>
#include <string>
#include <vector>

namespace tolvo_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // The names of the files in the folder, sorted: what a command left behind.
    std::vector<std::string> Files() const;
    // Writes `text` into the file `name` in the folder and answers its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);

} // namespace tolvo_test

#endif
