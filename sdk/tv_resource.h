// The plug-in's resources (string tables, descriptions) and its folder.
#ifndef TOLVO_SDK_TV_RESOURCE_H
#define TOLVO_SDK_TV_RESOURCE_H

#include "tv_file.h"
#include "tv_string.h"
#include "tv_types.h"

class GeResource {
public:
    // Loads the string tables and descriptions of the plug-in's `res` folder.
    Bool Init();
    // Releases them again (done by the SDK at the end).
    void Free();

private:
    bool loaded_ = false;
};

// The plug-in's resources.
extern GeResource resource;

// String resource `id`; empty when the plug-in has no such string.
String GeLoadString(LONG id);
// The folder the plug-in was loaded from.
Filename GeGetPluginPath();
// The bitmap `name` from the plug-in's `res` folder, or null when it cannot be loaded.
BaseBitmap* LoadPluginBitmap(const char* name);

#endif
