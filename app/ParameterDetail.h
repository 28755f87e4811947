// `tolvo params NAME...`: one parameter in full, as a user looks it up: its label, group and
// help, its type and unit, its range, what a new object starts with and what a build takes
// when the object holds no value, and the setting that enables it in the host's panel.
#ifndef TOLVO_APP_PARAMETERDETAIL_H
#define TOLVO_APP_PARAMETERDETAIL_H

#include <ostream>
#include <string>
#include <vector>

#include "app/PluginSession.h"

namespace tolvo_cli {

// Prints every parameter named in `names` (in any case; a slip is answered with the nearest
// name, as --set does), in the order given, a blank line between two.
void PrintParameterDetails(const PluginSession& session, const std::vector<std::string>& names, std::ostream& out);

} // namespace tolvo_cli

#endif
