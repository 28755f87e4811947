// The host's scene nodes: objects and the tags attached to them.
//
// Ownership: an object belongs to its parent, to a document, or (while it is free-standing)
// to whoever allocated it; its tags and children belong to it. Handles given to plug-ins are
// these nodes' addresses.
#ifndef TOLVO_HOST_NODE_H
#define TOLVO_HOST_NODE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/model/Array.h"
#include "host/model/Container.h"
#include "host/model/Select.h"
#include "sdk/tolvo_host_api.h"

namespace host {

class Object;
struct RegisteredObject;

class Node {
public:
    explicit Node(int32_t type);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    int32_t type() const { return type_; }
    const std::string& name() const { return name_; } // UTF-8
    void set_name(std::string name) { name_ = std::move(name); }
    Container& container() { return container_; }
    const Container& container() const { return container_; }

private:
    int32_t type_;
    std::string name_;
    Container container_;
};

class Tag : public Node {
public:
    using Node::Node;
    Object* owner() const { return owner_; }

private:
    friend class Object;
    Object* owner_ = nullptr;
};

class UVWTag : public Tag {
public:
    UVWTag() : Tag(TV_TYPE_UVW_TAG) {}
    // Null when the memory cannot be had.
    static std::unique_ptr<UVWTag> Make(int32_t count);
    Array<TvUVWQuad>& quads() { return quads_; }
    const Array<TvUVWQuad>& quads() const { return quads_; }

private:
    Array<TvUVWQuad> quads_;
};

class SelectionTag : public Tag {
public:
    SelectionTag() : Tag(TV_TYPE_POLYGON_SELECTION_TAG) {}
    Select& select() { return select_; }
    const Select& select() const { return select_; }

private:
    Select select_;
};

class PhongTag : public Tag {
public:
    PhongTag(bool is_on, bool limited, TvReal limit_angle)
        : Tag(TV_TYPE_PHONG_TAG), on(is_on), angle_limit(limited), angle(limit_angle)
    {}
    bool on;
    bool angle_limit;
    TvReal angle;
};

class Object : public Node {
public:
    // Who owns the object: whoever made it (free-standing), its parent, or the generator whose
    // cached result it is.
    enum class Ownership { Free, Child, Cache };

    explicit Object(int32_t type) : Node(type) {}
    ~Object() override;

    Ownership ownership() const { return ownership_; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object* first_child() const { return children_.empty() ? nullptr : children_.front().get(); }
    // Takes `child` (which must have no parent) as the last child.
    void AppendChild(std::unique_ptr<Object> child);
    // Gives up `child` again; null when it is not a child of this object.
    std::unique_ptr<Object> RemoveChild(Object* child);
    // Whether this object lies in the hierarchy below `other` (or is it).
    bool IsWithin(const Object* other) const;

    const std::vector<std::unique_ptr<Tag>>& tags() const { return tags_; }
    // Attaches `tag` after `pred`, or last when pred is null or not one of this object's tags.
    Tag* AttachTag(std::unique_ptr<Tag> tag, const Tag* pred = nullptr);
    std::unique_ptr<Tag> RemoveTag(const Tag* tag);
    void RemoveTags(int32_t type);
    Tag* FindTag(int32_t type) const;
    Tag* NextTag(const Tag* tag) const;

    // Plug-in objects: the registered type and the data its allocator made.
    const RegisteredObject* plugin() const { return plugin_; }
    void* plugin_data() const { return plugin_data_; }
    void SetPluginData(const RegisteredObject* plugin, void* data);

    // The cached result of a generator, and what it was built from.
    Object* cache() const { return cache_.get(); }
    void SetCache(std::unique_ptr<Object> cache);
    // The cached result taken out, free-standing: for a caller that reads it last and gives it
    // up (ConsumedTree). The generator has no cache after, and builds anew when asked.
    std::unique_ptr<Object> TakeCache();
    // Parameter changes by the user (not a plug-in's own writes during its build) and changes
    // below the object mark it dirty.
    void MarkDataChanged();
    void MarkChildrenChanged();
    uint64_t data_version() const { return data_version_; }
    uint64_t children_version() const { return children_version_; }
    uint64_t checked_data_version = 0;
    uint64_t built_children_version = 0;
    bool ever_built = false;

private:
    Ownership ownership_ = Ownership::Free;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Tag>> tags_;
    const RegisteredObject* plugin_ = nullptr;
    void* plugin_data_ = nullptr;
    std::unique_ptr<Object> cache_;
    uint64_t data_version_ = 1;
    uint64_t children_version_ = 1;
};

class PolygonObject : public Object {
public:
    PolygonObject() : Object(TV_TYPE_POLYGON_OBJECT) {}
    // Null when the memory cannot be had or a count is negative.
    static std::unique_ptr<PolygonObject> Make(int32_t points, int32_t polygons);
    Array<TvVector>& points() { return points_; }
    const Array<TvVector>& points() const { return points_; }
    Array<TvPolygon>& polygons() { return polygons_; }
    const Array<TvPolygon>& polygons() const { return polygons_; }

private:
    Array<TvVector> points_;
    Array<TvPolygon> polygons_;
};

// A node of any kind, made under the allocation rules (null when refused).
std::unique_ptr<Object> MakeObject(int32_t type);
std::unique_ptr<Tag> MakeTag(int32_t type, int32_t count);

} // namespace host

#endif
