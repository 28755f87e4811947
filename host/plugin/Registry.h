// The object types plug-ins registered, by plug-in ID.
#ifndef TOLVO_HOST_REGISTRY_H
#define TOLVO_HOST_REGISTRY_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/model/PluginObject.h"

namespace host {

class Registry {
public:
    static Registry& Global();

    // Refuses (null, with a reason) a type whose ID is taken.
    const RegisteredObject* Register(std::unique_ptr<RegisteredObject> type, std::string* error);
    const RegisteredObject* Find(int32_t id) const;
    std::vector<const RegisteredObject*> All() const;
    // Forgets every type `plugin` registered (when it is unloaded).
    void Unregister(const PluginContext* plugin);

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<RegisteredObject>> types_;
};

} // namespace host

#endif
