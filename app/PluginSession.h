// The loaded Tolvo plug-in and its registered object type, for as long as a command runs.
// Every object made from the type must be destroyed before the session.
#ifndef TOLVO_APP_PLUGINSESSION_H
#define TOLVO_APP_PLUGINSESSION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/model/PluginObject.h"
#include "host/plugin/Description.h"
#include "host/plugin/Loader.h"

namespace tolvo_cli {

// The plug-in ID of the Tolvo generator object.
constexpr int32_t kTolvoTypeId = TV_TYPE_TOLVO;

class PluginSession {
public:
    // Loads the plug-in folder `folder`, or else the first of the folders beside the
    // executable (host::DefaultPluginFolders) that registers the Tolvo object. Throws a
    // failure CliError that says what was tried when none does.
    explicit PluginSession(const std::optional<std::string>& folder);

    const host::RegisteredObject& type() const { return *type_; }
    const host::Description& description() const { return *type_->parameters; }
    const std::string& folder() const { return plugin_->context().folder; }

private:
    std::unique_ptr<host::LoadedPlugin> plugin_;
    const host::RegisteredObject* type_ = nullptr;
};

} // namespace tolvo_cli

#endif
