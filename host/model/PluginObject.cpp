/*
 * Builds objects from a plug-in's callback table and forwards the host's calls to them. Creation
 * runs the type's allocator, attaches the data to a fresh object and then runs its initialiser.
 * Each later call looks up the registered type on the object, and passes the callback the plug-in
 * data and an opaque handle. One process-wide watcher is told of messages on the way.
 */
#include "host/model/PluginObject.h"

#include "host/model/HyperFile.h"
#include "host/model/Node.h"

namespace host {
namespace {

// The cast goes through Node first, so the handle carries the address of the Node part; code
// turning it back must cast to Node before anything else.
TvNode* Handle(Object& object) { return reinterpret_cast<TvNode*>(static_cast<Node*>(&object)); }

// The parameter value handed to GetDEnabling; plug-ins do not look into it.
struct GeDataPlaceholder {
    int32_t unused = 0;
};

MessageWatcher& Watcher()
{
    static MessageWatcher watcher;
    return watcher;
}

} // namespace

void WatchMessages(MessageWatcher watcher) { Watcher() = std::move(watcher); }

std::unique_ptr<Object> CreatePluginObject(const RegisteredObject& type)
{
    const TvObjectCallbacks& cb = type.callbacks;
    // The allocator is the one callback a type must have; without it no object is made.
    if (cb.alloc == nullptr) return nullptr;
    auto object = MakeObject(type.id);
    if (!object) return nullptr;
    void* data = cb.alloc(cb.user);
    if (data == nullptr) return nullptr;
    // Attached before the initialiser runs, so a call that reaches the object during it already
    // finds its type and data.
    object->SetPluginData(&type, data);
    // The initialiser is optional, and a result of 0 from it means failure.
    if (cb.init != nullptr && cb.init(data, Handle(*object)) == 0) return nullptr;
    return object;
}

void DestroyPluginData(const RegisteredObject& type, void* data)
{
    if (data != nullptr && type.callbacks.destroy != nullptr) type.callbacks.destroy(data);
}

bool CallRead(Object& object, HyperFile& hf, int32_t level)
{
    const RegisteredObject* t = object.plugin();
    if (t == nullptr || t->callbacks.read == nullptr) return true;
    return t->callbacks.read(object.plugin_data(), Handle(object), hf.handle(), level) != 0;
}

bool CallWrite(Object& object, HyperFile& hf)
{
    const RegisteredObject* t = object.plugin();
    if (t == nullptr || t->callbacks.write == nullptr) return true;
    return t->callbacks.write(object.plugin_data(), Handle(object), hf.handle()) != 0;
}

bool CallMessage(Object& object, int32_t type, void* data)
{
    // Runs ahead of the type check, so messages to objects without a plug-in type are seen too.
    if (Watcher()) Watcher()(object, type);
    const RegisteredObject* t = object.plugin();
    if (t == nullptr || t->callbacks.message == nullptr) return true;
    return t->callbacks.message(object.plugin_data(), Handle(object), type, data) != 0;
}

bool CallGetDEnabling(Object& object, int32_t parameter_id)
{
    const RegisteredObject* t = object.plugin();
    if (t == nullptr || t->callbacks.get_denabling == nullptr) return true;
    TvDescID id{};
    // The id has a single level, the parameter's own number.
    id.depth = 1;
    id.ids[0] = parameter_id;
    static const GeDataPlaceholder value;
    return t->callbacks.get_denabling(object.plugin_data(), Handle(object), &id, reinterpret_cast<const TvGeData*>(&value), 0,
                                      nullptr) != 0;
}

// Both results are zeroed first, so they hold a defined value when no callback exists or it leaves
// them alone; neither pointer may be null.
void CallGetDimension(Object& object, TvVector* mp, TvVector* rad)
{
    *mp = TvVector{0, 0, 0};
    *rad = TvVector{0, 0, 0};
    const RegisteredObject* t = object.plugin();
    if (t == nullptr || t->callbacks.get_dimension == nullptr) return;
    t->callbacks.get_dimension(object.plugin_data(), Handle(object), mp, rad);
}

} // namespace host
