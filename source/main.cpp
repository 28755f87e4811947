// The plug-in's entry functions.
#include "RegisterTolvo.h"
#include "tolvo_sdk.h"

// Also true when the name string is missing, since RegisterTolvo then skips registration without
// failing.
Bool PluginStart() { return RegisterTolvo(); }

void PluginEnd() {}

Bool PluginMessage(LONG id, void*)
{
    switch (id) {
    case TV_PLUGIN_MSG_PING: return true;
    case TV_PLUGIN_MSG_INIT_RESOURCES: return resource.Init();
    default: return false;
    }
}
