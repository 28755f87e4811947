// Child processes of the running executable, for work that must not share one process: the
// generator keeps its state process-wide, so trees that grow at the same time grow in
// processes of their own.
#ifndef TOLVO_APP_WORKERPROCESSES_H
#define TOLVO_APP_WORKERPROCESSES_H

#include <string>
#include <vector>

namespace tolvo_cli {

struct WorkerEnd {
    int id = 0;          // as given to Start
    bool exited = false; // false: it was killed, or could not be waited for
    int status = 0;      // its exit code when it exited
    std::string why;     // what ended it otherwise
};

class WorkerProcesses {
public:
    WorkerProcesses() = default;
    WorkerProcesses(const WorkerProcesses&) = delete;
    WorkerProcesses& operator=(const WorkerProcesses&) = delete;
    // Waits for every worker still running.
    ~WorkerProcesses();

    // Starts the executable `program` with `arguments` (UTF-8, without the program's name),
    // its standard streams those of this process. False, with *error, when it cannot start.
    bool Start(int id, const std::string& program, const std::vector<std::string>& arguments, std::string* error);

    int running() const { return static_cast<int>(running_.size()); }

    // Waits until one running worker ends.
    WorkerEnd WaitForOne();

private:
    struct Running {
        int id;
        void* handle; // the process handle on Windows
        long long pid;
    };
    std::vector<Running> running_;
};

#if defined(_WIN32)
// One argument as Windows's command-line parser reads it back (quotes, and the backslashes
// before them, escaped).
std::wstring QuoteWindowsArgument(const std::wstring& argument);
#endif

} // namespace tolvo_cli

#endif
