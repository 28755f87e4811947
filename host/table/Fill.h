// Each part of the host fills its share of the table.
#ifndef TOLVO_HOST_FILL_H
#define TOLVO_HOST_FILL_H

#include "sdk/tolvo_host_api.h"

namespace host {

void FillMemoryAndStrings(TvHostTable& t);
void FillObjects(TvHostTable& t);
void FillTags(TvHostTable& t);
void FillContainers(TvHostTable& t);
void FillCache(TvHostTable& t);
void FillPlugins(TvHostTable& t);

} // namespace host

#endif
