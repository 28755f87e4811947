// A plug-in folder that is broken says which file is wrong, where and why, rather than only
// that the plug-in did not start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include <sys/stat.h>

#include "tests/support/PluginFolder.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using tolvo_test::PluginFolderCopy;
using tolvo_test::RunProgram;
using tolvo_test::TolvoExecutable;

// One way to damage a plug-in folder. harm takes the copy by constant reference because it changes
// the files on disk and not the object.
struct Broken {
    const char* name;
    std::function<void(const PluginFolderCopy&)> harm;
    std::string message; // a part of stderr; {res} stands for the copy's res folder

    friend std::ostream& operator<<(std::ostream& out, const Broken& b) { return out << b.name; }
};

class BrokenPlugin : public ::testing::TestWithParam<Broken> {};

// Damages a copy of the plug-in made for this case alone, then lets the program grow a tree with
// it. The run has to end with exit code 1 and the expected text, and leave nothing in the output
// folder, not even a partly written file.
TEST_P(BrokenPlugin, NamesTheFileTheLineAndTheReason)
{
    PluginFolderCopy plugin;
    GetParam().harm(plugin);
    tolvo_test::TempFolder dir;
    const auto run = RunProgram({TolvoExecutable(), "grow", "--plugins", plugin.utf8(), "-o", dir.File("tree.glb")});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    std::string message = GetParam().message;
    // The folder's path is known only once the copy exists, so the rows carry a placeholder. Its
    // five characters are replaced at the first place found; messages without it stay as they are.
    if (const size_t at = message.find("{res}"); at != std::string::npos) message.replace(at, 5, plugin.res().string());
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_TRUE(dir.Names().empty());
}

// Answers the first entry of the description folder, or an empty path if there is none. The order
// of a directory listing is not defined, so this relies on the folder holding a single file.
fs::path Description(const PluginFolderCopy& p)
{
    for (const auto& e : fs::directory_iterator(p.res() / "description")) return e.path();
    return {};
}

// The three cuts of the library fail at different depths: 100 bytes end within the program
// headers, 4000 bytes within the segments, and the last cut takes only ten bytes off the end.
INSTANTIATE_TEST_SUITE_P(
    Folders, BrokenPlugin,
    ::testing::Values(Broken{"malformed_description",
                             [](const PluginFolderCopy& p) {
                                 const fs::path file = Description(p);
                                 std::string text = tolvo_test::ReadText(file);
                                 text.insert(text.find('\n') + 1, "GROUP \"unclosed\n");
                                 tolvo_test::WriteText(file, text);
                             },
                             ":2: a text is not closed with \""},
                      Broken{"description_is_a_fifo",
                             [](const PluginFolderCopy& p) {
                                 const fs::path file = Description(p);
                                 // The name has to be free, since mkfifo fails on an existing
                                 // path. Opening a fifo to read waits for a writer, so the program
                                 // has to look at the kind of file first or this case would hang.
                                 fs::remove(file);
                                 ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                             },
                             "is not a regular file"},
                      Broken{"junk_string_table",
                             [](const PluginFolderCopy& p) { tolvo_test::WriteText(p.res() / "strings" / "en.str", "junk\n"); },
                             "{res}/strings/en.str:1: the file must begin with STRINGTABLE <language>"},
                      Broken{"string_table_over_the_size_limit",
                             [](const PluginFolderCopy& p) {
                                 // 16 << 20 is 16777216, so the file is one byte over the limit,
                                 // the smallest size that has to be refused.
                                 fs::resize_file(p.res() / "strings" / "en.str", (uintmax_t{16} << 20) + 1);
                             },
                             "{res}/strings/en.str: is larger than 16777216 bytes"},
                      Broken{"no_string_table", [](const PluginFolderCopy& p) { fs::remove_all(p.res() / "strings"); },
                             "{res}/strings: holds no string table (en.str)"},
                      Broken{"no_res_folder", [](const PluginFolderCopy& p) { fs::remove_all(p.res()); },
                             "{res}: the plug-in's resource folder is missing"},
                      // Loading a library cut short died of SIGBUS in the system's loader.
                      Broken{"library_cut_in_its_headers", [](const PluginFolderCopy& p) { fs::resize_file(p.library(), 100); },
                             "cannot be loaded: the file is cut short: its program headers reach past its end at 100 bytes"},
                      Broken{"library_cut_in_its_segments", [](const PluginFolderCopy& p) { fs::resize_file(p.library(), 4000); },
                             "cannot be loaded: the file is cut short: its segments reach past its end at 4000 bytes"},
                      Broken{"library_cut_at_its_end",
                             [](const PluginFolderCopy& p) { fs::resize_file(p.library(), fs::file_size(p.library()) - 10); },
                             "cannot be loaded: the file is cut short"}),
    [](const auto& test) { return test.param.name; });

} // namespace
