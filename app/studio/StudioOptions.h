// The flags of `tolvo studio`, shared by tolvo, which takes them and starts the studio, and by
// the studio's own executable, which serves. The studio is a program of its own so that the
// web server's libraries (cpp-httplib and the TLS libraries it brings) are loaded only when a
// studio runs, not at every start of tolvo.
#ifndef TOLVO_STUDIO_STUDIOOPTIONS_H
#define TOLVO_STUDIO_STUDIOOPTIONS_H

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace tolvo_studio {

struct StudioOptions {
    int port = 8765;                    // --port N; 0: any free port
    std::string listen = "127.0.0.1";   // --listen ADDR
    bool open = false;                  // --open: the page in the user's browser
    std::optional<std::string> plugins; // --plugins DIR
};

inline void AddStudioOptions(CLI::App& command, StudioOptions& options)
{
    command.add_option("--port", options.port, "The port to serve on (0: any free one)")->capture_default_str();
    command
        .add_option("--listen", options.listen,
                    "The address to listen on; other machines reach the studio only if it is not 127.0.0.1 "
                    "(0.0.0.0: every address of this machine)")
        ->capture_default_str();
    command.add_flag("--open", options.open, "Open the page in the browser");
    command.add_option("--plugins", options.plugins, "The plug-in folder to load");
}

// The studio's executable, beside tolvo's.
inline constexpr const char* kStudioProgram = "tolvo-studio";

} // namespace tolvo_studio

#endif
