// The host table this plug-in was handed, and the plug-in's own context with the host.
#ifndef TOLVO_SDK_TV_HOST_H
#define TOLVO_SDK_TV_HOST_H

#include "tolvo_host_api.h"

namespace tolvo_sdk {

// Null until c4d_main has accepted a table (or a test has bound one in-process).
extern const TvHostTable* host;
extern TvPluginContext* context;

// Whether this plug-in can use `table`: a Tolvo table of our ABI and edition, large enough.
bool TableIsUsable(const TvHostTable* table);

// Accepts `table` when it is usable; answers whether it did.
bool Bind(const TvHostTable* table, TvPluginContext* ctx);

} // namespace tolvo_sdk

#endif
