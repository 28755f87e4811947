// The plug-in library's only export.
#include <cstdint>

#include "tv_host.h"
#include "tv_main.h"
#include "tv_resource.h"

#if defined(_WIN32)
#define TOLVO_EXPORT __declspec(dllexport)
#else
#define TOLVO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TOLVO_EXPORT int32_t c4d_main(int32_t action, void* p1, void* p2, void* /*p3*/)
{
    switch (action) {
    case TV_ACTION_INIT_TABLE:
        return tolvo_sdk::Bind(static_cast<const TvHostTable*>(p1), static_cast<TvPluginContext*>(p2)) ? 1 : 0;
    case TV_ACTION_START:
        if (tolvo_sdk::host == nullptr) return 0;
        return PluginStart() ? 1 : 0;
    case TV_ACTION_END:
        if (tolvo_sdk::host == nullptr) return 0;
        PluginEnd();
        resource.Free();
        return 1;
    case TV_ACTION_MESSAGE:
        if (tolvo_sdk::host == nullptr) return -1;
        return PluginMessage(static_cast<LONG>(reinterpret_cast<intptr_t>(p1)), p2) ? 1 : -1;
    default: return 0;
    }
}
