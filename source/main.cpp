// The plug-in's entry functions.
#include "RegisterTolvo.h"
#include "tolvo_sdk.h"

Bool PluginStart() { return RegisterTolvo(); }

void PluginEnd() {}

Bool PluginMessage(LONG id, void*)
{
    switch (id) {
    case 0: return true;
    case 1: return resource.Init();
    default: return false;
    }
}
