// What the host keeps for one loaded plug-in: its folder and its resources.
#ifndef TOLVO_HOST_PLUGINCONTEXT_H
#define TOLVO_HOST_PLUGINCONTEXT_H

#include <cstdint>
#include <map>
#include <string>

#include "sdk/tolvo_host_api.h"

namespace host {

struct PluginContext {
    std::string folder; // UTF-8; holds the library and its `res` folder
    std::string language = "en";
    bool resources_loaded = false;
    std::map<int32_t, std::string> strings; // the string table in `language`, UTF-8
    // Why the last resource the plug-in asked for (its string table, a description) could not
    // be had: "<file>:<line>: <what>" where a line can be named. Empty when nothing failed.
    std::string resource_error;

    TvPluginContext* handle() { return reinterpret_cast<TvPluginContext*>(this); }
    static PluginContext* FromHandle(TvPluginContext* h) { return reinterpret_cast<PluginContext*>(h); }
};

} // namespace host

#endif
