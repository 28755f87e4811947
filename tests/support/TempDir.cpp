/*
 * Gives a test a folder that the constructor creates under a unique name and the destructor
 * deletes, with helpers to write, list and read files as unchanged bytes.
 */
#include "TempDir.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tolvo_test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the process.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Files() const
{
    std::vector<std::string> names;
    // The iterator promises no order, hence the sort below. Subfolders are listed by name but not
    // entered.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const
{
    const std::string path = (path_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tolvo_test
