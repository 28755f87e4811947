#include "Resources.h"

namespace host {

// Until string tables, descriptions and image files are read, a plug-in has no strings,
// every description counts as present and no image loads.
bool LoadResources(PluginContext& plugin, std::string*)
{
    plugin.resources_loaded = true;
    return true;
}

void FreeResources(PluginContext& plugin)
{
    plugin.strings.clear();
    plugin.resources_loaded = false;
}

bool CheckDescription(const PluginContext&, const std::string&, std::string*) { return true; }

bool LoadBitmap(const std::string&, Bitmap&, std::string* error)
{
    if (error != nullptr) *error = "images cannot be read yet";
    return false;
}

} // namespace host
