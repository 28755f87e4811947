/*
 * Asks a plug-in's callback for a generator's geometry, one build at a time under one process-wide
 * lock, and keeps the answer as the generator's cache. Parameter edits only mark the object
 * changed; they build nothing themselves.
 */
#include "host/generate/Generator.h"

#include <mutex>

#include "host/model/PluginObject.h"
#include "host/table/Handles.h"

namespace host {
namespace {

std::mutex& BuildLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

Object* BuildGenerator(Object& generator, uint32_t flags)
{
    const RegisteredObject* type = generator.plugin();
    if (type == nullptr || type->callbacks.get_virtual_objects == nullptr) return nullptr;

    // Held until the return, and not recursive: a callback must not call BuildGenerator again on
    // this thread.
    std::lock_guard lock(BuildLock());
    BuildRequest request;
    request.flags = flags;
    TvNode* answer = type->callbacks.get_virtual_objects(generator.plugin_data(), ToHandle(&generator), ToHandle(&request));
    Object* result = AsObject(answer);
    // An answer that is the cache itself stays in place; a null answer clears the old cache.
    if (result != generator.cache()) {
        // A new result: it replaces the cache. One the plug-in still hung somewhere is
        // taken out of there first, so that it has one owner.
        std::unique_ptr<Object> owned;
        if (result != nullptr && result->ownership() == Object::Ownership::Free) owned.reset(result);
        else if (result != nullptr && result->parent() != nullptr) owned = result->parent()->RemoveChild(result);
        generator.SetCache(std::move(owned));
    }
    // Read after the callback, so version changes made during the build count as already built.
    generator.checked_data_version = generator.data_version();
    generator.built_children_version = generator.children_version();
    generator.ever_built = true;
    return generator.cache();
}

void SetParameter(Object& object, int32_t id, Value value)
{
    object.container().Set(id, std::move(value));
    object.MarkDataChanged();
}

void RemoveParameter(Object& object, int32_t id)
{
    object.container().Remove(id);
    object.MarkDataChanged();
}

} // namespace host
