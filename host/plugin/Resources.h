// A plug-in's resources in its `res` folder: string tables, descriptions and bitmaps.
#ifndef TOLVO_HOST_RESOURCES_H
#define TOLVO_HOST_RESOURCES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin/PluginContext.h"

namespace host {

struct Description;

// An image, 8-bit RGBA rows from the top.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Loads the string table of the plug-in's language (res/strings/<language>.str, else the
// English one); false, with a reason, when there is none or it is malformed.
bool LoadResources(PluginContext& plugin, std::string* error);
void FreeResources(PluginContext& plugin);

// The plug-in's description `name` (res/description/<name>.res) for this host's edition;
// null, with a reason, when it is missing or malformed.
std::shared_ptr<const Description> LoadPluginDescription(const PluginContext& plugin, const std::string& name,
                                                         std::string* error);

// Reads a TIFF image; false, with a reason, when it cannot be read. A build without libtiff
// (the Windows cross build) reads none and always answers false.
bool LoadBitmap(const std::string& path_utf8, Bitmap& bitmap, std::string* error);

} // namespace host

#endif
