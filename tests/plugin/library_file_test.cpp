// The built plug-in library as a file: what it shows the host and what it needs at run time,
// read with the system's binutils.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/PluginFolder.h"

namespace {

#if defined(__linux__)

// What a command prints on its standard output; fails the test when it does not run.
std::string Output(const std::string& command)
{
    // pclose as the deleter closes the pipe if the function is left early. The command's error
    // output is dropped and so does not mix with the text the tests read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    // Ownership is released first so that pclose runs only once and its status can be read. popen
    // succeeds as soon as a shell starts, so a missing tool shows up only here, as a status other
    // than 0.
    const int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << command << " failed";
    return out;
}

// Lets a path with spaces reach the shell as one word. The path itself must not contain a single
// quote.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(PluginLibraryFile, ExportsC4dMainAndNothingElse)
{
    const std::string out = Output("nm -D --defined-only " + Quoted(tolvo_test::BuiltPluginLibrary()));
    std::set<std::string> exported;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, last;
        while (words >> word) last = word;
        // The name is the last word of a line such as "0000000000001139 T c4d_main". Blank lines
        // give no word and are skipped.
        if (!last.empty()) exported.insert(last);
    }
    EXPECT_EQ(exported, std::set<std::string>{"c4d_main"}) << out;
}

// Whether `library` is named `stem`.so.<version>.
bool IsVersioned(const std::string& library, const std::string& stem)
{
    const std::string prefix = stem + ".so.";
    // "libc.so.6" fits the stem "libc", but "libcrypto.so.3" does not, because ".so." must follow
    // the stem directly. At least one character must come after the prefix.
    return library.size() > prefix.size() && library.compare(0, prefix.size(), prefix) == 0 &&
           library.find_first_not_of("0123456789.", prefix.size()) == std::string::npos;
}

bool IsSystemRuntime(const std::string& library)
{
    for (const char* stem : {"libc", "libm", "libstdc++", "libgcc_s"})
        if (IsVersioned(library, stem)) return true;
    // The dynamic loader carries the architecture in its name, as in "ld-linux-x86-64.so.2", so
    // only the beginning is compared.
    return library.rfind("ld-linux", 0) == 0;
}

bool IsSanitizerRuntime(const std::string& library)
{
    return IsVersioned(library, "libasan") || IsVersioned(library, "libubsan");
}

TEST(PluginLibraryFile, NeedsOnlyTheSystemsCAndCxxRuntime)
{
    const std::string out = Output("readelf -d " + Quoted(tolvo_test::BuiltPluginLibrary()));
    const std::string marker = "(NEEDED)";
    const std::string open = "Shared library: [";
    int count = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(marker) == std::string::npos) continue;
        const size_t start = line.find(open);
        const size_t end = line.rfind(']');
        ASSERT_TRUE(start != std::string::npos && end != std::string::npos && end > start) << line;
        // Cuts out the text between the brackets: "Shared library: [libm.so.6]" gives "libm.so.6".
        const std::string library = line.substr(start + open.size(), end - start - open.size());
        ++count;
        EXPECT_TRUE(IsSystemRuntime(library) || (TOLVO_TEST_SANITIZED && IsSanitizerRuntime(library)))
            << library << " is not the system's runtime";
    }
    // Without this check, output with no matching lines would pass, since the loop would have
    // nothing to test.
    EXPECT_GT(count, 0) << "readelf found no NEEDED entry at all:\n" << out;
    EXPECT_EQ(out.find("(RPATH)"), std::string::npos) << "the library must not look for libraries in a build tree";
    EXPECT_EQ(out.find("(RUNPATH)"), std::string::npos) << "the library must not look for libraries in a build tree";
}

#else

TEST(PluginLibraryFile, ExportsC4dMainAndNothingElse) { GTEST_SKIP() << "reads ELF files only"; }

#endif

} // namespace
