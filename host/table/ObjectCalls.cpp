// Nodes and objects.
#include <memory>

#include "host/table/Fill.h"
#include "host/table/Handles.h"
#include "host/model/PluginObject.h"

namespace host {
namespace {

int32_t NodeGetType(const TvNode* node) { return node != nullptr ? AsNode(node)->type() : 0; }

// The handle refers to the node's own container, so it must not be used after the node is freed.
TvContainer* NodeGetContainer(TvNode* node) { return node != nullptr ? ToHandle(&AsNode(node)->container()) : nullptr; }

void NodeSetName(TvNode* node, const TvString* name)
{
    if (node != nullptr) AsNode(node)->set_name(TextOf(name));
}

TvNode* ObjectAlloc(int32_t type)
{
    if (type != TV_TYPE_NULL_OBJECT && type != TV_TYPE_POLYGON_OBJECT) return nullptr;
    // release() hands the object to the plug-in, which owns it until it is inserted under a parent
    // or given to object_free.
    return ToHandle(MakeObject(type).release());
}

TvNode* PolygonObjectAlloc(int32_t points, int32_t polygons) { return ToHandle(PolygonObject::Make(points, polygons).release()); }

void ObjectFree(TvNode* handle)
{
    Object* object = AsObject(handle);
    // An object in a generator's cache belongs to that cache; freeing it here would leave the
    // cache with a dead pointer.
    if (object == nullptr || object->ownership() == Object::Ownership::Cache) return;
    // A parent holds its children by unique_ptr, so a child has to be taken out of it; a plain
    // delete would free the child a second time when the parent goes.
    if (Object* parent = object->parent()) {
        parent->RemoveChild(object); // the unique_ptr it answers frees the object
        return;
    }
    delete object;
}

TvNode* ObjectGetFirstChild(TvNode* handle)
{
    Object* object = AsObject(handle);
    return object != nullptr ? ToHandle(object->first_child()) : nullptr;
}

void ObjectInsertUnder(TvNode* child_handle, TvNode* parent_handle)
{
    Object* child = AsObject(child_handle);
    Object* parent = AsObject(parent_handle);
    // Never a cycle, and never an object some generator's cache owns.
    if (child == nullptr || parent == nullptr || parent->IsWithin(child) || child->ownership() == Object::Ownership::Cache)
        return;
    // A child with a parent is detached from it, and a free one is adopted from its raw pointer.
    // Either way exactly one unique_ptr owns the child when the new parent takes it, and the
    // plug-in no longer does.
    std::unique_ptr<Object> owned =
        child->parent() != nullptr ? child->parent()->RemoveChild(child) : std::unique_ptr<Object>(child);
    parent->AppendChild(std::move(owned));
}

int32_t ObjectSendMessage(TvNode* handle, int32_t type, void* data)
{
    Object* object = AsObject(handle);
    return object != nullptr && CallMessage(*object, type, data) ? 1 : 0;
}

int32_t CountPoints(const TvNode* handle)
{
    const PolygonObject* p = AsPolygonObject(handle);
    // Null, a tag or another kind of object counts as 0, the same as an empty mesh.
    return p != nullptr ? static_cast<int32_t>(p->points().size()) : 0;
}

int32_t CountPolygons(const TvNode* handle)
{
    const PolygonObject* p = AsPolygonObject(handle);
    return p != nullptr ? static_cast<int32_t>(p->polygons().size()) : 0;
}

// Gives direct access to the object's own point array, so writes take effect without a further
// call. No index passes through the host: with 8 points the plug-in may write entries 0 to 7.
TvVector* WritablePoints(TvNode* handle)
{
    PolygonObject* p = AsPolygonObject(handle);
    return p != nullptr ? p->points().data() : nullptr;
}

// As with the points, the limit for the plug-in's indices is the matching count, here
// polygon_count_polygons.
TvPolygon* WritablePolygons(TvNode* handle)
{
    PolygonObject* p = AsPolygonObject(handle);
    return p != nullptr ? p->polygons().data() : nullptr;
}

} // namespace

void FillObjects(TvHostTable& t)
{
    t.node_get_type = NodeGetType;
    t.node_get_container = NodeGetContainer;
    t.node_set_name = NodeSetName;
    t.object_alloc = ObjectAlloc;
    t.polygon_object_alloc = PolygonObjectAlloc;
    t.object_free = ObjectFree;
    t.object_get_first_child = ObjectGetFirstChild;
    t.object_insert_under = ObjectInsertUnder;
    t.object_send_message = ObjectSendMessage;
    t.polygon_count_points = CountPoints;
    t.polygon_count_polygons = CountPolygons;
    t.polygon_get_writable_points = WritablePoints;
    t.polygon_get_writable_polygons = WritablePolygons;
}

} // namespace host
