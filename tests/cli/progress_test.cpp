// The size up front and the progress bar of a large tree: the bar only on a terminal (here a
// pseudo-terminal), never in a pipe; --quiet silences both; a small tree shows neither.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>

#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// Runs `argv` with its standard input, output and error on a new pseudo-terminal, and answers
// everything it wrote there.
std::string RunOnTerminal(const std::vector<std::string>& argv)
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("no pseudo-terminal");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions, slave, fd);
    posix_spawn_file_actions_addclose(&actions, master);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    std::string text;
    if (spawned != 0) {
        close(master);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    // Read until the terminal's other side is closed (EIO once the program is gone).
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    return text;
}

// Runs `command` through the shell with both of its streams into one pipe.
std::string RunIntoAPipe(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("no pipe");
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << text;
    return text;
}

// Some 1 350 000 polygons: large enough to be announced. With no -o the tree is grown and only
// its parameters saved, which keeps the test short.
std::vector<std::string> LargeTree(const TempFolder& dir)
{
    return {TolvoExecutable(), "grow", "--set", "TREE_LEVELS=8", "TREE_BRANCHES=4", "--save-params", dir.File("p.json")};
}

const std::regex kAnnounced("Growing [0-9,]+ polygons and [0-9,]+ points\r?\n");
const char* const kBar = "Growing  [";

TEST(Progress, ALargeTreeOnATerminalIsAnnouncedAndDrawnAsABar)
{
    TempFolder dir;
    const std::string text = RunOnTerminal(LargeTree(dir));
    EXPECT_TRUE(std::regex_search(text, kAnnounced)) << text;
    EXPECT_NE(text.find(kBar), std::string::npos) << text;
    EXPECT_NE(text.find("]  100%"), std::string::npos) << text;
    // The bar's line is cleared before the summary.
    EXPECT_NE(text.find("\rSaved the parameters to"), std::string::npos) << text;
}

TEST(Progress, InAPipeTheSizeIsSaidButNoBarIsDrawn)
{
    TempFolder dir;
    std::string command;
    for (const std::string& word : LargeTree(dir)) command += "'" + word + "' ";
    const std::string text = RunIntoAPipe(command);
    EXPECT_TRUE(std::regex_search(text, kAnnounced)) << text;
    EXPECT_EQ(text.find(kBar), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

TEST(Progress, QuietPrintsNothingAndASmallTreeNoBar)
{
    TempFolder dir;
    std::vector<std::string> quiet = LargeTree(dir);
    quiet.push_back("--quiet");
    EXPECT_EQ(RunOnTerminal(quiet), "");
    EXPECT_FALSE(tolvo_test::ReadText(dir.File("p.json")).empty()) << "quiet, but done";
    const std::string small = RunOnTerminal({TolvoExecutable(), "grow", "-o", dir.File("tree.glb")});
    EXPECT_EQ(small.find(kBar), std::string::npos) << small;
    EXPECT_FALSE(std::regex_search(small, kAnnounced)) << small;
    EXPECT_NE(small.find("Wrote "), std::string::npos) << small;
}

} // namespace
