#include "RegisterTolvo.h"

#include "CTolvoPlugin.h"

namespace {

// The string resource that names the object in edition 2.00; edition 1.20 looks it up under
// the plug-in ID.
constexpr LONG kNameString = 10011;

} // namespace

Bool RegisterTolvo()
{
#if TOLVO_EDITION == 120
    const String name = GeLoadString(ID_TOLVO);
    if (name.GetLength() == 0) return true;
    return RegisterObjectPlugin(ID_TOLVO, name, TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc, "Otolvo", "tolvo.tif",
                                "tolvo_small.tif", 0);
#else
    const String name = GeLoadString(kNameString);
    if (name.GetLength() == 0) return true;
    BaseBitmap* icon = LoadPluginBitmap("Tolvo_small.tif");
    const Bool registered = RegisterObjectPlugin(ID_TOLVO, name, TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc, "Otolvo", icon, 0);
    BaseBitmap::Free(icon);
    return registered;
#endif
}
