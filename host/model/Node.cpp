/*
 * Builds and links the scene tree: nodes own their children, tags and cache through unique_ptr,
 * while parent and owner links are plain back pointers that the attach and remove methods keep in
 * step. A change climbs those parent links and raises version counters on the ancestors. The
 * factories at the end give null instead of a node when a count is negative, allocation is not
 * allowed or an array cannot be allocated.
 */
#include "host/model/Node.h"

#include <algorithm>

#include "host/model/Allocation.h"
#include "host/model/PluginObject.h"

namespace host {

Node::Node(int32_t type) : type_(type) { NodeCreated(); }
Node::~Node() { NodeDestroyed(); }

// Members are otherwise destroyed only after this body has run, which would be after the plug-in's
// data, hence the clearing by hand.
Object::~Object()
{
    // The cache and the children go first: they may refer to nothing of ours, but a plug-in's
    // data is destroyed last, after everything that was built from it.
    cache_.reset();
    children_.clear();
    tags_.clear();
    if (plugin_ != nullptr) DestroyPluginData(*plugin_, plugin_data_);
}

// The child must not be an ancestor of this object: the parent links would form a loop and the
// climb in MarkChildrenChanged would not end. IsWithin can tell beforehand.
void Object::AppendChild(std::unique_ptr<Object> child)
{
    child->parent_ = this;
    child->ownership_ = Ownership::Child;
    children_.push_back(std::move(child));
    MarkChildrenChanged();
}

std::unique_ptr<Object> Object::RemoveChild(Object* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the child along with its slot.
    std::unique_ptr<Object> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    out->ownership_ = Ownership::Free;
    MarkChildrenChanged();
    return out;
}

// The previous cache is destroyed here, so pointers into it go stale. No parent link is set and no
// version changes.
void Object::SetCache(std::unique_ptr<Object> cache)
{
    if (cache) cache->ownership_ = Ownership::Cache;
    cache_ = std::move(cache);
}

std::unique_ptr<Object> Object::TakeCache()
{
    if (cache_) cache_->ownership_ = Ownership::Free;
    return std::move(cache_);
}

bool Object::IsWithin(const Object* other) const
{
    for (const Object* o = this; o != nullptr; o = o->parent_)
        if (o == other) return true;
    return false;
}

Tag* Object::AttachTag(std::unique_ptr<Tag> tag, const Tag* pred)
{
    tag->owner_ = this;
    Tag* raw = tag.get();
    auto it = std::find_if(tags_.begin(), tags_.end(), [pred](const auto& t) { return t.get() == pred; });
    if (pred != nullptr && it != tags_.end()) tags_.insert(it + 1, std::move(tag));
    else tags_.push_back(std::move(tag));
    return raw;
}

std::unique_ptr<Tag> Object::RemoveTag(const Tag* tag)
{
    auto it = std::find_if(tags_.begin(), tags_.end(), [tag](const auto& t) { return t.get() == tag; });
    if (it == tags_.end()) return nullptr;
    std::unique_ptr<Tag> out = std::move(*it);
    tags_.erase(it);
    out->owner_ = nullptr;
    return out;
}

void Object::RemoveTags(int32_t type)
{
    std::erase_if(tags_, [type](const auto& t) { return t->type() == type; });
}

Tag* Object::FindTag(int32_t type) const
{
    for (const auto& t : tags_)
        if (t->type() == type) return t.get();
    return nullptr;
}

Tag* Object::NextTag(const Tag* tag) const
{
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty list. The last
    // tag and a foreign one both give null.
    for (size_t i = 0; i + 1 < tags_.size(); ++i)
        if (tags_[i].get() == tag) return tags_[i + 1].get();
    return nullptr;
}

void Object::SetPluginData(const RegisteredObject* plugin, void* data)
{
    plugin_ = plugin;
    plugin_data_ = data;
}

// Each ancestor's call climbs on to the root by itself, so counters can rise by more than one:
// with two ancestors, the parent goes from 1 to 2 and the grandparent from 1 to 3.
void Object::MarkDataChanged()
{
    ++data_version_;
    for (Object* o = parent_; o != nullptr; o = o->parent_) o->MarkChildrenChanged();
}

void Object::MarkChildrenChanged()
{
    ++children_version_;
    if (parent_ != nullptr) parent_->MarkChildrenChanged();
}

std::unique_ptr<UVWTag> UVWTag::Make(int32_t count)
{
    // The sign is checked first, as a negative count cast to size_t would become a huge size.
    if (count < 0 || !AllocationAllowed()) return nullptr;
    auto tag = std::make_unique<UVWTag>();
    if (!tag->quads_.allocate(static_cast<size_t>(count))) return nullptr;
    return tag;
}

std::unique_ptr<PolygonObject> PolygonObject::Make(int32_t points, int32_t polygons)
{
    if (points < 0 || polygons < 0 || !AllocationAllowed()) return nullptr;
    auto object = std::make_unique<PolygonObject>();
    if (!object->points_.allocate(static_cast<size_t>(points)) || !object->polygons_.allocate(static_cast<size_t>(polygons)))
        return nullptr;
    return object;
}

std::unique_ptr<Object> MakeObject(int32_t type)
{
    if (type == TV_TYPE_POLYGON_OBJECT) return PolygonObject::Make(0, 0);
    if (!AllocationAllowed()) return nullptr;
    return std::make_unique<Object>(type);
}

std::unique_ptr<Tag> MakeTag(int32_t type, int32_t count)
{
    switch (type) {
    case TV_TYPE_UVW_TAG: return UVWTag::Make(count);
    case TV_TYPE_POLYGON_SELECTION_TAG:
        if (!AllocationAllowed()) return nullptr;
        return std::make_unique<SelectionTag>();
    case TV_TYPE_PHONG_TAG:
        if (!AllocationAllowed()) return nullptr;
        return std::make_unique<PhongTag>(true, true, static_cast<TvReal>(1.3962634015954636));
    default: return nullptr;
    }
}

} // namespace host
