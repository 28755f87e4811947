/*
 * Keeps one process-wide list of object types behind a mutex. Register takes ownership, while Find
 * and All hand out bare pointers; these survive growth of the list, since each type has its own
 * allocation.
 */
#include "host/plugin/Registry.h"

#include <algorithm>

namespace host {

Registry& Registry::Global()
{
    static Registry registry;
    return registry;
}

const RegisteredObject* Registry::Register(std::unique_ptr<RegisteredObject> type, std::string* error)
{
    std::lock_guard lock(mutex_);
    for (const auto& t : types_) {
        if (t->id == type->id) {
            if (error != nullptr) *error = "an object with plug-in ID " + std::to_string(type->id) + " is registered already";
            return nullptr;
        }
    }
    types_.push_back(std::move(type));
    return types_.back().get();
}

const RegisteredObject* Registry::Find(int32_t id) const
{
    std::lock_guard lock(mutex_);
    for (const auto& t : types_)
        if (t->id == id) return t.get();
    return nullptr;
}

std::vector<const RegisteredObject*> Registry::All() const
{
    std::lock_guard lock(mutex_);
    std::vector<const RegisteredObject*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// Frees the types as well, so pointers to them from Register, Find or All dangle afterwards; the
// lock does not protect their users.
void Registry::Unregister(const PluginContext* plugin)
{
    std::lock_guard lock(mutex_);
    std::erase_if(types_, [plugin](const auto& t) { return t->plugin == plugin; });
}

} // namespace host
