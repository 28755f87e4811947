// The built plug-in folder, and copies of it that a test may change (remove a resource, break
// a file) before loading the copy.
#ifndef TOLVO_TEST_PLUGINFOLDER_H
#define TOLVO_TEST_PLUGINFOLDER_H

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace tolvo_test {

// The plug-in folder the build made (the library beside res/).
std::filesystem::path BuiltPluginFolder();
// The library file in it.
std::filesystem::path BuiltPluginLibrary();

class PluginFolderCopy {
public:
    // A copy of the built folder, under the same folder name.
    PluginFolderCopy();

    const std::filesystem::path& path() const { return path_; }
    std::string utf8() const;
    std::filesystem::path res() const { return path_ / "res"; }
    std::filesystem::path library() const { return path_ / BuiltPluginLibrary().filename(); }

private:
    TempFolder temp_;
    std::filesystem::path path_;
};

} // namespace tolvo_test

#endif
