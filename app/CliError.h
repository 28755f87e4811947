// A failure of a command: the message for stderr and the exit code. Exit code 2 means the
// request itself is wrong (flags, parameter names or values, the kind of output); 1 means a
// file or the build failed.
#ifndef TOLVO_APP_CLIERROR_H
#define TOLVO_APP_CLIERROR_H

#include <stdexcept>
#include <string>

namespace tolvo_cli {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

class CliError : public std::runtime_error {
public:
    CliError(int exit_code, const std::string& message) : std::runtime_error(message), exit_code_(exit_code) {}
    int exit_code() const { return exit_code_; }

private:
    int exit_code_;
};

inline CliError UsageError(const std::string& message) { return CliError(kExitUsage, message); }
inline CliError Failure(const std::string& message) { return CliError(kExitFailure, message); }

} // namespace tolvo_cli

#endif
