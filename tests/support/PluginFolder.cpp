/*
 * Finds the built library by its folder's own name plus the platform's extension, and copies the
 * whole folder for tests to change.
 */
#include "tests/support/PluginFolder.h"

#include "host/platform/Paths.h"
#include "host/platform/SharedLibrary.h"

namespace tolvo_test {

namespace fs = std::filesystem;

fs::path BuiltPluginFolder() { return host::PathFromUtf8(TOLVO_TEST_PLUGIN_DIR); }

fs::path BuiltPluginLibrary()
{
    const fs::path folder = BuiltPluginFolder();
    fs::path name = folder.filename();
    name += host::SharedLibrary::Extension();
    return folder / name;
}

// temp_ is declared before path_, so the temporary folder exists when path_ is built from it.
PluginFolderCopy::PluginFolderCopy() : path_(temp_.path() / BuiltPluginFolder().filename())
{
    fs::copy(BuiltPluginFolder(), path_, fs::copy_options::recursive);
}

std::string PluginFolderCopy::utf8() const { return host::Utf8FromPath(path_); }

} // namespace tolvo_test
