/*
 * Runs a child process and collects its output through temporary files that are read once it has
 * ended. With files instead of pipes the child can print a lot without blocking on a parent that
 * only waits. RunTolvo puts the built executable in front of its arguments and takes the same
 * route.
 */
#include "tests/support/Run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tolvo_test {

namespace {

// A file for one stream of the child, removed again when the run is over.
struct CaptureFile {
    CaptureFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvo-run-XXXXXX").string();
        // mkstemp replaces the X's in place, so afterwards `pattern` holds the real name.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot make a capture file");
        // Only the name is kept, because the child opens the file itself through the spawn
        // actions.
        close(fd);
        path = pattern;
    }
    ~CaptureFile() { std::remove(path.c_str()); }
    std::string Read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

} // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& folder)
{
    if (argv.empty()) throw std::invalid_argument("Run needs a program");
    CaptureFile out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path.c_str(), O_WRONLY | O_TRUNC, 0);
    // The change of folder happens in the child, so the test's own working folder stays as it is.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<char*> args;
    // The pointers borrow the strings of `argv`, which outlive the call. The list has to end with
    // a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    // exit_code keeps its -1 here, a value that no finished child yields.
    if (spawned != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    // A child that exits with 3 gives 3, and one killed by signal 9 gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = out.Read();
    result.err = err.Read();
    return result;
}

std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH stands for the current folder. Folders can pass the X_OK test
        // too, so they are ruled out separately.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate.string();
    }
    return std::nullopt;
}

std::string TolvoExecutable() { return TOLVO_TEST_EXECUTABLE; }

RunResult RunTolvo(std::vector<std::string> arguments, const std::string& folder)
{
    arguments.insert(arguments.begin(), TolvoExecutable());
    return RunProgram(arguments, folder);
}

} // namespace tolvo_test
