// The entry functions every plug-in defines; the SDK's c4d_main calls them.
#ifndef TOLVO_SDK_TV_MAIN_H
#define TOLVO_SDK_TV_MAIN_H

#include "tv_types.h"

Bool PluginStart();
void PluginEnd();
Bool PluginMessage(LONG id, void* data);

#endif
