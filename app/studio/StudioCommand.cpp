#include "app/studio/StudioCommand.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/CliError.h"
#include "app/PluginSession.h"
#include "app/studio/StudioServer.h"
#include "host/platform/Paths.h"
#include "host/platform/SharedLibrary.h"

extern char** environ;

namespace tolvo_studio {

namespace {

namespace fs = std::filesystem;

// The page's folder: `studio` beside the executable's folder in a build tree, or
// share/tolvo/studio in an install tree.
std::string PageFolder()
{
    const fs::path exe = host::PathFromUtf8(host::ExecutableFolder());
    const fs::path candidates[] = {exe.parent_path() / "studio", exe.parent_path() / "share" / "tolvo" / "studio"};
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_regular_file(c / "index.html", ec)) {
            if (!fs::is_regular_file(c / "node_modules" / "three" / "build" / "three.module.js", ec))
                throw tolvo_cli::Failure("the studio's page has no three.js in " + host::Utf8FromPath(c / "node_modules") +
                                         ": the build installs it with npm (scripts/studio installs npm and builds)");
            return host::Utf8FromPath(c);
        }
    throw tolvo_cli::Failure("the studio's page is not beside tolvo (looked in " + host::Utf8FromPath(candidates[0]) + " and " +
                             host::Utf8FromPath(candidates[1]) + ")");
}

// A folder of its own (mode 0700) in the temporary folder (TMPDIR, when set), removed with
// everything in it at the end: an uploaded leaf file is kept there while the leaf readers read
// it. The exports are made in memory and staged nowhere.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = host::Utf8FromPath(fs::temp_directory_path() / "tolvo-studio-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) throw tolvo_cli::Failure("cannot make a temporary folder for the studio");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(host::PathFromUtf8(path_), ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Opens `url` in the user's browser, without a shell and without waiting for it.
void OpenInBrowser(const std::string& url, std::ostream& out)
{
#if defined(__APPLE__)
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    std::string program = opener, argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        out << "Could not run " << opener << "; open " << url << " yourself.\n";
        return;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

} // namespace

void RunStudio(const StudioOptions& options, std::ostream& out)
{
    if (options.port < 0 || options.port > 65535)
        throw tolvo_cli::UsageError("--port takes a number from 0 to 65535 (0: any free port), not " +
                                    std::to_string(options.port));
#if defined(__GLIBC__)
    // A server that runs for days: the megabytes of a large tree's file go back to the system
    // when the answer is sent, rather than staying in whichever thread's heap served it
    // (glibc raises its threshold for that as it sees large blocks freed, and keeps a heap
    // for every thread).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
    tolvo_cli::PluginSession session(options.plugins);
    const std::string page = PageFolder();
    ScratchFolder scratch;

    // Ctrl-C and SIGTERM are taken by a thread of their own, which stops the server: every
    // other thread, the server's among them, has them blocked.
    sigset_t stops, previous;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGUSR1); // the end of a server that stopped by itself
    pthread_sigmask(SIG_BLOCK, &stops, &previous);

    int stopped_by = 0;
    {
        StudioServer server(session, page, scratch.path());
        std::string error;
        if (!server.Bind(options.listen, options.port, &error)) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            throw tolvo_cli::Failure(error);
        }
        const bool v6 = options.listen.find(':') != std::string::npos;
        const std::string shown_host = options.listen == "0.0.0.0" || options.listen == "::" ? "127.0.0.1"
                                       : v6                                                  ? "[" + options.listen + "]"
                                                                                             : options.listen;
        const std::string url = "http://" + shown_host + ":" + std::to_string(server.port()) + "/";
        out << "Tolvo Studio is at " << url << " (edition " << host::HostEdition() << "; Ctrl-C stops it)\n";
        if (options.listen != "127.0.0.1" && options.listen != "localhost" && options.listen != "::1")
            out << "It listens on " << options.listen << ": other machines of the network can reach it.\n";
        out.flush();
        if (options.open) OpenInBrowser(url, out);

        std::thread watcher([&] {
            int signal_number = 0;
            sigwait(&stops, &signal_number);
            stopped_by = signal_number;
            server.Stop();
        });
        server.Run();
        if (stopped_by == 0) pthread_kill(watcher.native_handle(), SIGUSR1);
        watcher.join();
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    out << "Tolvo Studio stopped.\n";
}

} // namespace tolvo_studio
