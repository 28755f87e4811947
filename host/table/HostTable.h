// The table this host hands to every plug-in it loads.
#ifndef TOLVO_HOST_HOSTTABLE_H
#define TOLVO_HOST_HOSTTABLE_H

#include "sdk/tolvo_host_api.h"

namespace host {

const TvHostTable* HostTable();

} // namespace host

#endif
