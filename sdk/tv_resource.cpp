#include "tv_resource.h"

#include <vector>

#include "tv_host.h"

using tolvo_sdk::host;

GeResource resource;

Bool GeResource::Init()
{
    loaded_ = host->resource_init(tolvo_sdk::context) != 0;
    return loaded_;
}

void GeResource::Free()
{
    if (loaded_ && host != nullptr) host->resource_free(tolvo_sdk::context);
    loaded_ = false;
}

String GeLoadString(LONG id) { return String::Adopt(host->resource_load_string(tolvo_sdk::context, id)); }

Filename GeGetPluginPath()
{
    const int32_t length = host->plugin_path(tolvo_sdk::context, nullptr, 0);
    if (length <= 0) return Filename();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    host->plugin_path(tolvo_sdk::context, buffer.data(), static_cast<int32_t>(buffer.size()));
    return Filename(std::string(buffer.data(), static_cast<size_t>(length)));
}

BaseBitmap* LoadPluginBitmap(const char* name)
{
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    if (bitmap == nullptr) return nullptr;
    if (!bitmap->Init(GeGetPluginPath() + "res" + name)) BaseBitmap::Free(bitmap);
    return bitmap;
}
