// Scene-file streams, plug-in resources and registration.
#include <atomic>
#include <cstring>
#include <memory>

#include "host/table/Fill.h"
#include "host/table/Handles.h"
#include "host/table/HostTable.h"
#include "host/model/HyperFile.h"
#include "host/plugin/Description.h"
#include "host/plugin/Registry.h"
#include "host/plugin/Resources.h"

namespace host {
namespace {

// Set through SetPluginImagesRead and checked by each BitmapInit.
std::atomic<bool> g_images_read{true};

int32_t HfReadString(TvHyperFile* hf, TvString** out)
{
    // Cleared before anything can fail, so the caller never finds an old pointer there after an
    // answer of 0.
    if (out != nullptr) *out = nullptr;
    if (hf == nullptr) return 0;
    // The optional tells a failed read, answered 0, from an empty string, answered 1 with a new
    // empty text.
    std::optional<std::string> s = HyperFile::FromHandle(hf)->ReadString();
    if (!s) return 0;
    // The read has already happened by now, so a caller can pass a null out to skip over a string.
    if (out != nullptr) *out = NewString(std::move(*s));
    return 1;
}

int32_t HfWriteString(TvHyperFile* hf, const TvString* value)
{
    if (hf == nullptr) return 0;
    // A null value is written as an empty text, not left out, so the matching read still finds a
    // string in its place.
    HyperFile::FromHandle(hf)->WriteString(TextOf(value));
    return 1;
}

int32_t ResourceInit(TvPluginContext* ctx)
{
    if (ctx == nullptr) return 0;
    PluginContext& plugin = *PluginContext::FromHandle(ctx);
    // The plug-in learns only whether loading worked; the reason stays in its context's
    // resource_error.
    return LoadResources(plugin, &plugin.resource_error) ? 1 : 0;
}

void ResourceFree(TvPluginContext* ctx)
{
    if (ctx != nullptr) FreeResources(*PluginContext::FromHandle(ctx));
}

// Each call makes a new string, even for an ID that is not found, and the plug-in has to free it.
TvString* ResourceLoadString(TvPluginContext* ctx, int32_t id)
{
    if (ctx == nullptr) return NewString({});
    const auto& strings = PluginContext::FromHandle(ctx)->strings;
    const auto it = strings.find(id);
    return NewString(it != strings.end() ? it->second : std::string());
}

int32_t PluginPath(TvPluginContext* ctx, char* buffer, int32_t size)
{
    const std::string folder = ctx != nullptr ? PluginContext::FromHandle(ctx)->folder : std::string();
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the terminating zero. A folder of 10 bytes and a size of 8 copy 7
        // bytes, put the zero at index 7 and still answer 10, so an answer not below size means
        // the path was cut. The cut goes by bytes and may fall inside a UTF-8 character.
        const size_t n = std::min(folder.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, folder.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int32_t>(folder.size());
}

TvBitmap* BitmapAlloc()
{
    // Obeys the same allocation check as mem_alloc.
    if (!AllocationAllowed()) return nullptr;
    return reinterpret_cast<TvBitmap*>(new (std::nothrow) Bitmap());
}

int32_t BitmapInit(TvBitmap* bitmap, const char* path)
{
    if (bitmap == nullptr || path == nullptr || !g_images_read.load()) return 0;
    return LoadBitmap(path, *reinterpret_cast<Bitmap*>(bitmap), nullptr) ? 1 : 0;
}

// Takes a handle from bitmap_alloc; null does nothing.
void BitmapFree(TvBitmap* bitmap) { delete reinterpret_cast<Bitmap*>(bitmap); }

// Call this only after Acceptable has answered a description: ctx, callbacks and description are
// used here without a null check.
std::unique_ptr<RegisteredObject> NewType(TvPluginContext* ctx, int32_t id, const TvString* name, int32_t info,
                                          const TvObjectCallbacks* callbacks, const char* description, int32_t disk_level)
{
    auto type = std::make_unique<RegisteredObject>();
    type->id = id;
    type->name = TextOf(name);
    type->info = info;
    // Take what this host knows of the record; a shorter one from an older plug-in leaves
    // the rest null.
    std::memcpy(&type->callbacks, callbacks, std::min<size_t>(callbacks->size, sizeof(TvObjectCallbacks)));
    // The copy brought the plug-in's own size with it. The stored record has this host's full
    // length, so its size is set to match; of a longer record, the part beyond that length was not
    // copied.
    type->callbacks.size = sizeof(TvObjectCallbacks);
    type->description = description;
    type->disk_level = disk_level;
    type->plugin = PluginContext::FromHandle(ctx);
    return type;
}

// The type's description, when the registration can be taken at all. The callbacks must hold
// alloc and destroy at least, and the description must exist and parse.
std::shared_ptr<const Description> Acceptable(TvPluginContext* ctx, const TvObjectCallbacks* callbacks, const char* description)
{
    // The offset of init is where destroy ends. On a 64-bit build that is 32: a record of 24 bytes
    // stops before destroy and is refused, while one of 32 passes without any later override.
    if (ctx == nullptr || callbacks == nullptr || callbacks->size < offsetof(TvObjectCallbacks, init) || description == nullptr)
        return nullptr;
    PluginContext& plugin = *PluginContext::FromHandle(ctx);
    // When the description cannot be loaded, the reason goes to resource_error, as in
    // ResourceInit.
    return LoadPluginDescription(plugin, description, &plugin.resource_error);
}

#if TOLVO_EDITION == 120
int32_t RegisterObjectPlugin(TvPluginContext* ctx, int32_t id, const TvString* name, int32_t info,
                             const TvObjectCallbacks* callbacks, const char* description, const char* icon,
                             const char* small_icon, int32_t disk_level)
{
    // The description is loaded before the type is made, so a refused registration never reaches
    // the registry.
    auto parameters = Acceptable(ctx, callbacks, description);
    if (!parameters) return 0;
    auto type = NewType(ctx, id, name, info, callbacks, description, disk_level);
    type->parameters = std::move(parameters);
    // This edition keeps file names instead of an image; a null name is stored as empty, since a
    // std::string must not be built from null.
    type->icon_file = icon != nullptr ? icon : "";
    type->small_icon_file = small_icon != nullptr ? small_icon : "";
    return Registry::Global().Register(std::move(type), nullptr) != nullptr ? 1 : 0;
}
#else
int32_t RegisterObjectPlugin(TvPluginContext* ctx, int32_t id, const TvString* name, int32_t info,
                             const TvObjectCallbacks* callbacks, const char* description, TvBitmap* icon, int32_t disk_level)
{
    auto parameters = Acceptable(ctx, callbacks, description);
    if (!parameters) return 0;
    auto type = NewType(ctx, id, name, info, callbacks, description, disk_level);
    type->parameters = std::move(parameters);
    // The plug-in frees its bitmap after registering: keep a copy.
    if (icon != nullptr) type->icon = std::make_shared<const Bitmap>(*reinterpret_cast<const Bitmap*>(icon));
    // The registry takes ownership of the type here; a null answer from it reaches the plug-in as
    // 0.
    return Registry::Global().Register(std::move(type), nullptr) != nullptr ? 1 : 0;
}
#endif

} // namespace

void SetPluginImagesRead(bool read) { g_images_read.store(read); }

void FillPlugins(TvHostTable& t)
{
    t.hf_read_string = HfReadString;
    t.hf_write_string = HfWriteString;
    t.resource_init = ResourceInit;
    t.resource_free = ResourceFree;
    t.resource_load_string = ResourceLoadString;
    t.plugin_path = PluginPath;
    t.bitmap_alloc = BitmapAlloc;
    t.bitmap_init = BitmapInit;
    t.bitmap_free = BitmapFree;
    // The table entry and the function above change their parameters under the same edition macro,
    // so this line fits both.
    t.register_object_plugin = RegisterObjectPlugin;
}

} // namespace host
