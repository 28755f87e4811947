#include "RegisterTolvo.h"

#include "CTolvoPlugin.h"

Bool RegisterTolvo()
{
#if TOLVO_EDITION == 120
    const String name = GeLoadString(ID_TOLVO);
    if (name.GetLength() == 0) return true;
    return RegisterObjectPlugin(ID_TOLVO, name, TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc, "Otolvo", "tolvo.tif",
                                "tolvo_small.tif", 0);
#else
    const String name = GeLoadString(10011);
    if (name.GetLength() == 0) return true;
    BaseBitmap* icon = LoadPluginBitmap("Tolvo_small.tif");
    const Bool registered = RegisterObjectPlugin(ID_TOLVO, name, TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc, "Otolvo", icon, 0);
    BaseBitmap::Free(icon);
    return registered;
#endif
}
