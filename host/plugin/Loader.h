// Loading a plug-in from its folder, as a host application does at start-up, and unloading it
// at the end.
#ifndef TOLVO_HOST_LOADER_H
#define TOLVO_HOST_LOADER_H

#include <memory>
#include <string>
#include <vector>

#include "host/plugin/PluginContext.h"
#include "host/platform/SharedLibrary.h"

namespace host {

class LoadedPlugin {
public:
    // Opens the plug-in folder: finds the library in it, loads it, finds c4d_main, hands it the
    // table (action 1), sends message 1 (resources) and starts it (action 2). Nothing, with the
    // reason in `error`, when the folder holds no library, the library cannot be loaded, has no
    // c4d_main or refuses the table. A start that answers false is not an error: the plug-in
    // stays loaded and `started()` says so.
    // `table` is the host's function table (host/table's HostTable()), which must outlive the
    // plug-in: the loader sits below the table and is handed it.
    static std::unique_ptr<LoadedPlugin> Load(const std::string& folder, const TvHostTable& table, std::string* error);

    // Ends the plug-in (action 3), forgets the types it registered and unloads the library.
    // Every object of the plug-in's types must be freed before.
    ~LoadedPlugin();

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    PluginContext& context() { return context_; }
    const std::string& library_path() const { return library_path_; }
    bool resources_loaded() const { return resources_loaded_; }
    bool started() const { return started_; }
    // Sends a plug-in message (action 6); the plug-in's answer, 1 or -1.
    int Message(int32_t id, void* data);

private:
    LoadedPlugin() = default;
    PluginContext context_;
    std::string library_path_;
    SharedLibrary library_;
    TvMainFunction main_ = nullptr;
    bool resources_loaded_ = false;
    bool started_ = false;
};

// The plug-in folders a program finds on its own: those in `plugins` beside the executable
// (a build tree) and in ../lib/tolvo/plugins (an install tree), in this order.
std::vector<std::string> DefaultPluginFolders();

} // namespace host

#endif
