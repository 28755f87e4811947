/*
 * Finds a plug-in folder whose plug-in starts, registers the Tolvo type and describes its
 * parameters, and holds that plug-in loaded. The constructor goes through the candidate folders in
 * order: each is loaded, then checked by TolvoType, and the first to pass both steps supplies
 * plugin_ and type_. Every folder that fails adds a reason, and these become the exception's text
 * when none passes.
 */
#include "app/PluginSession.h"

#include <vector>

#include "app/CliError.h"
#include "host/table/HostTable.h"
#include "host/plugin/Registry.h"

namespace tolvo_cli {

namespace {

// The Tolvo type `plugin` registered, or null with the reason.
const host::RegisteredObject* TolvoType(host::LoadedPlugin& plugin, std::string* reason)
{
    // A resource that could not be read is the likely cause of either failure, and names the
    // file and the line to mend.
    const std::string& resource = plugin.context().resource_error;
    const std::string because = resource.empty() ? std::string() : ", because " + resource;
    if (!plugin.started()) {
        *reason = plugin.context().folder + ": the plug-in did not start" + because;
        return nullptr;
    }
    // The registry is global, so another plug-in may hold this ID; comparing the contexts accepts
    // the type only if this very plug-in registered it.
    const host::RegisteredObject* type = host::Registry::Global().Find(kTolvoTypeId);
    if (type == nullptr || type->plugin != &plugin.context()) {
        *reason = plugin.context().folder + ": the plug-in registers no Tolvo object (ID " + std::to_string(kTolvoTypeId) + ")" +
                  because;
        return nullptr;
    }
    if (!type->parameters) {
        *reason = plugin.context().folder + ": the Tolvo object has no description of its parameters";
        return nullptr;
    }
    return type;
}

} // namespace

PluginSession::PluginSession(const std::optional<std::string>& folder)
{
    std::vector<std::string> folders;
    if (folder) folders.push_back(*folder);
    else folders = host::DefaultPluginFolders();
    if (folders.empty())
        throw Failure("no plug-in folder found beside the tolvo executable (in ../plugins or ../lib/tolvo/plugins); "
                      "name one with --plugins DIR");

    std::string reasons;
    for (const std::string& f : folders) {
        std::string reason;
        auto plugin = host::LoadedPlugin::Load(f, *host::HostTable(), &reason);
        if (plugin) {
            if (const host::RegisteredObject* type = TolvoType(*plugin, &reason)) {
                // Moving the unique_ptr passes on ownership but leaves the LoadedPlugin at its
                // address. A plug-in that was turned down is destroyed at the end of its loop
                // turn, before the next folder is loaded.
                plugin_ = std::move(plugin);
                type_ = type;
                return;
            }
        }
        reasons += "\n  " + reason;
    }
    throw Failure("the Tolvo plug-in could not be loaded:" + reasons);
}

} // namespace tolvo_cli
