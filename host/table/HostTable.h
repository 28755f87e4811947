// The table this host hands to every plug-in it loads.
#ifndef TOLVO_HOST_HOSTTABLE_H
#define TOLVO_HOST_HOSTTABLE_H

#include "sdk/tolvo_host_api.h"

namespace host {

const TvHostTable* HostTable();

// Whether the table's bitmap_init reads the image a plug-in names: yes, unless a program that
// shows no plug-in's icon (the command line) says no before it loads plug-ins. Then every
// bitmap_init answers 0 at once, without opening the file, and a plug-in registers without its
// icon, as it does with a host built without an image reader.
void SetPluginImagesRead(bool read);

} // namespace host

#endif
