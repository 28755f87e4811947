/*
 * Starts child processes and collects their ends one at a time, once over Win32 and once over
 * POSIX. Start adds an entry to running_ only after the system has made the process, and
 * WaitForOne takes that entry out again and turns the exit code, or the reason there is none, into
 * a WorkerEnd. So running_ holds the children not yet collected, and the destructor blocks until
 * the last of them has ended. Nothing here locks running_.
 */
#include "app/WorkerProcesses.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "host/platform/Paths.h"
#else
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace tolvo_cli {

#if defined(_WIN32)

std::wstring QuoteWindowsArgument(const std::wstring& argument)
{
    // An empty argument must be quoted, too: bare, it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        // A run of backslashes is only counted until the character after it is known. Before a
        // quote, 1 becomes 1 * 2 + 1 = 3, the last one escaping the quote; before a letter it
        // stays 1; at the end of a quoted argument it becomes 2, so that the closing quote still
        // closes.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, too.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

bool WorkerProcesses::Start(int id, const std::string& program, const std::vector<std::string>& arguments, std::string* error)
{
    const std::wstring wide_program = host::WideFromUtf8(program);
    std::wstring command = QuoteWindowsArgument(wide_program);
    for (const std::string& argument : arguments) command += L" " + QuoteWindowsArgument(host::WideFromUtf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, hence the mutable buffer.
    if (!CreateProcessW(wide_program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        if (error != nullptr) *error = "cannot start " + program + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The process handle stays open until WaitForOne closes it, which keeps the exit code readable
    // after the process has ended.
    CloseHandle(process.hThread);
    running_.push_back({id, process.hProcess, static_cast<long long>(process.dwProcessId)});
    return true;
}

// Needs at least one entry in running_.
WorkerEnd WorkerProcesses::WaitForOne()
{
    std::vector<HANDLE> handles;
    for (const Running& r : running_) handles.push_back(static_cast<HANDLE>(r.handle));
    // The handles stand in the order of running_, so one index serves both. The call fails for
    // more than 64 handles; the oldest worker is then waited for.
    const DWORD which = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    size_t index = which - WAIT_OBJECT_0;
    if (which == WAIT_FAILED || index >= handles.size()) index = 0; // wait for the first one alone
    if (which == WAIT_FAILED) WaitForSingleObject(handles[index], INFINITE);
    WorkerEnd end;
    end.id = running_[index].id;
    DWORD code = 0;
    // A terminated process has an exit code on Windows as well, and so counts as exited.
    if (GetExitCodeProcess(handles[index], &code)) {
        end.exited = true;
        end.status = static_cast<int>(code);
    } else {
        end.why = "its exit code could not be read";
    }
    CloseHandle(handles[index]);
    running_.erase(running_.begin() + static_cast<long>(index));
    return end;
}

WorkerProcesses::~WorkerProcesses()
{
    while (!running_.empty()) WaitForOne();
}

#else

bool WorkerProcesses::Start(int id, const std::string& program, const std::vector<std::string>& arguments, std::string* error)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken once words is complete, as its growth could move the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns its error number instead of setting errno.
    if (failed != 0) {
        if (error != nullptr) *error = "cannot start " + program + ": " + std::strerror(failed);
        return false;
    }
    running_.push_back({id, nullptr, static_cast<long long>(pid)});
    return true;
}

WorkerEnd WorkerProcesses::WaitForOne()
{
    for (;;) {
        int status = 0;
        // Takes any child of this process, so the status of one started elsewhere is consumed here
        // and dropped.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR) continue;
        size_t index = 0;
        while (index < running_.size() && running_[index].pid != pid) ++index;
        if (pid < 0) index = 0;                 // no child left to wait for: take the first as lost
        if (index == running_.size()) continue; // not one of ours
        WorkerEnd end;
        end.id = running_[index].id;
        running_.erase(running_.begin() + static_cast<long>(index));
        if (pid < 0) {
            end.why = std::string("it could not be waited for: ") + std::strerror(errno);
        } else if (WIFEXITED(status)) {
            end.exited = true;
            // Only the low 8 bits of an exit code arrive: 256 reads as 0.
            end.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            const char* name = strsignal(signal);
            end.why =
                "it was ended by signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : "");
        } else {
            end.why = "it ended in an unknown way";
        }
        return end;
    }
}

WorkerProcesses::~WorkerProcesses()
{
    while (!running_.empty()) WaitForOne();
}

#endif

} // namespace tolvo_cli
