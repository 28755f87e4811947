// `tolvo studio`: Tolvo Studio, a local web server with a page that grows trees as the
// parameters change, through the same host code as `tolvo grow`.
#ifndef TOLVO_STUDIO_STUDIOCOMMAND_H
#define TOLVO_STUDIO_STUDIOCOMMAND_H

#include <optional>
#include <ostream>
#include <string>

namespace tolvo_studio {

struct StudioOptions {
    int port = 8765;                    // --port N; 0: any free port
    std::string listen = "127.0.0.1";   // --listen ADDR
    bool open = false;                  // --open: the page in the user's browser
    std::optional<std::string> plugins; // --plugins DIR
};

// Serves until SIGINT or SIGTERM; says on `out` where the page is. Throws a CliError when the
// plug-in, the page's files or the address cannot be had.
void RunStudio(const StudioOptions& options, std::ostream& out);

} // namespace tolvo_studio

#endif
