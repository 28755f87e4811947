// Running a program from a test, as a script would: its exit code and everything it printed.
#ifndef TOLVO_TEST_RUN_H
#define TOLVO_TEST_RUN_H

#include <optional>
#include <string>
#include <vector>

namespace tolvo_test {

struct RunResult {
    int exit_code = -1; // 128 + the signal's number when a signal ended it
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs `argv` (argv[0] a path, or a name looked up in PATH) in `folder` (the test's own when
// empty) with no standard input, and waits for it.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& folder = {});

// The path of a program found in PATH, or nothing.
std::optional<std::string> FindProgram(const std::string& name);

// The built tolvo executable.
std::string TolvoExecutable();

// Runs the built tolvo with `arguments` (its command first), as RunProgram does.
RunResult RunTolvo(std::vector<std::string> arguments, const std::string& folder = {});

} // namespace tolvo_test

#endif
