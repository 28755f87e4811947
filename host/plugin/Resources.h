// A plug-in's resources in its `res` folder: string tables, descriptions and bitmaps.
#ifndef TOLVO_HOST_RESOURCES_H
#define TOLVO_HOST_RESOURCES_H

#include <cstdint>
#include <string>
#include <vector>

#include "PluginContext.h"

namespace host {

// An image, 8-bit RGBA rows from the top.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Loads the string tables of the plug-in's language; false, with a reason, when the folder
// holds none that can be read.
bool LoadResources(PluginContext& plugin, std::string* error);
void FreeResources(PluginContext& plugin);

// Whether the plug-in's description `name` exists and parses; the reason when not.
bool CheckDescription(const PluginContext& plugin, const std::string& name, std::string* error);

// Reads an image file; false, with a reason, when it cannot be read.
bool LoadBitmap(const std::string& path_utf8, Bitmap& bitmap, std::string* error);

} // namespace host

#endif
