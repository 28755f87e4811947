// Objects whose behaviour a plug-in registered: the registered type, and the calls by which
// the host reaches the object's overrides.
#ifndef TOLVO_HOST_PLUGINOBJECT_H
#define TOLVO_HOST_PLUGINOBJECT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/tolvo_host_api.h"

namespace host {

class Object;
class HyperFile;
struct Bitmap;
struct Description;
struct PluginContext;

// An object type as a plug-in registered it.
struct RegisteredObject {
    int32_t id = 0;
    std::string name; // UTF-8
    int32_t info = 0;
    TvObjectCallbacks callbacks{};
    std::string description;
    std::shared_ptr<const Description> parameters; // the parsed description
    std::shared_ptr<const Bitmap> icon;            // null: no icon
    std::string icon_file, small_icon_file;        // edition 1.20 registers icons by file name
    int32_t disk_level = 0;
    PluginContext* plugin = nullptr; // the plug-in that registered it
};

// A new object of the type, made by its allocator and initialised; null when the allocator
// answered null, Init failed or the host is out of memory.
std::unique_ptr<Object> CreatePluginObject(const RegisteredObject& type);
void DestroyPluginData(const RegisteredObject& type, void* data);

// Sees every message an object receives, before the object handles it: for tests and tools
// that follow objects which may be gone once the call that sent the message returns. One
// watcher at a time, set while no build runs; an empty function stops watching.
using MessageWatcher = std::function<void(const Object& object, int32_t type)>;
void WatchMessages(MessageWatcher watcher);

// The overrides; each answers the base behaviour when the object is no plug-in object or the
// type did not register the call.
bool CallRead(Object& object, HyperFile& hf, int32_t level);
bool CallWrite(Object& object, HyperFile& hf);
bool CallMessage(Object& object, int32_t type, void* data);
bool CallGetDEnabling(Object& object, int32_t parameter_id);
void CallGetDimension(Object& object, TvVector* mp, TvVector* rad);

} // namespace host

#endif
