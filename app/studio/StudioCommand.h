// `tolvo studio`: Tolvo Studio, a local web server with a page that grows trees as the
// parameters change, through the same host code as `tolvo grow`.
#ifndef TOLVO_STUDIO_STUDIOCOMMAND_H
#define TOLVO_STUDIO_STUDIOCOMMAND_H

#include <ostream>

#include "app/studio/StudioOptions.h"

namespace tolvo_studio {

// Serves until SIGINT or SIGTERM; says on `out` where the page is. Throws a CliError when the
// plug-in, the page's files or the address cannot be had.
void RunStudio(const StudioOptions& options, std::ostream& out);

} // namespace tolvo_studio

#endif
