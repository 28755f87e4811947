// Host nodes: objects, tags and selections, and the operations on them.
#ifndef TOLVO_SDK_TV_OBJECTS_H
#define TOLVO_SDK_TV_OBJECTS_H

#include "tv_container.h"
#include "tv_handle.h"
#include "tv_string.h"
#include "tv_types.h"

class BaseTag;

class GeListNode {
public:
    TOLVO_SDK_HANDLE_CLASS(GeListNode);
};

class BaseList2D : public GeListNode {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseList2D);
};

class HierarchyHelp {
public:
    TOLVO_SDK_HANDLE_CLASS(HierarchyHelp);
};

// The selected element indices of a selection tag.
class BaseSelect {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseSelect);
    Bool Select(LONG index);
};

class BaseObject : public BaseList2D {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseObject);

    // A new object of the given host type (5140: null object), or null.
    static BaseObject* Alloc(LONG type);

    BaseTag* GetFirstTag();
    // Attaches a new tag; null when the host could not make it.
    BaseTag* MakeTag(LONG type, BaseTag* pred = nullptr);
    BaseTag* MakeVariableTag(LONG type, LONG count, BaseTag* pred = nullptr);
    // Replaces the object's phong tag; false when none was made.
    Bool SetPhong(Bool on, Bool anglelimit, Real angle);
};

class PolygonObject : public BaseObject {
public:
    TOLVO_SDK_HANDLE_CLASS(PolygonObject);

    // A polygon object whose arrays hold exactly these counts, or null.
    static PolygonObject* Alloc(LONG pcnt, LONG vcnt);
};

class BaseTag : public BaseList2D {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseTag);
};

class VariableTag : public BaseTag {
public:
    TOLVO_SDK_HANDLE_CLASS(VariableTag);
};

class UVWTag : public VariableTag {
public:
    TOLVO_SDK_HANDLE_CLASS(UVWTag);

    // A UVW tag of `count` entries attached to no object, or null.
    static UVWTag* Alloc(LONG count);
};

class SelectionTag : public VariableTag {
public:
    TOLVO_SDK_HANDLE_CLASS(SelectionTag);

    BaseSelect* GetBaseSelect();
};

// Write access to the entries of a UVW tag.
using UVWHandle = TvUVWHandle*;

BaseContainer* GetNodeContainer(GeListNode* node);
LONG GetTypeId(const GeListNode* node);
void SetObjectName(BaseList2D* node, const String& name);

BaseObject* GetFirstChild(BaseObject* object);
void InsertUnderObject(BaseObject* child, BaseObject* parent);
Bool SendMessage(GeListNode* node, LONG type, void* data);
// Frees an object never handed to the host, with its tags and children.
void FreeObject(BaseObject* object);

LONG CountPoints(const BaseObject* object);
LONG CountPolygons(const BaseObject* object);
Vector* GetWritablePoints(BaseObject* object);
HostPolygon* GetWritablePolygons(BaseObject* object);

Bool CacheNeedsRebuild(BaseObject* object, HierarchyHelp* hh);
Bool IsDataDirty(BaseObject* object, LONG flags);
BaseObject* GetCachedResult(BaseObject* object, HierarchyHelp* hh);
// The flag word of a hierarchy help (TV_HH_FLAG_BUILD: the host wants geometry made now).
// Only the older edition asks it.
uint32_t GetHierarchyFlags(HierarchyHelp* hh);

BaseTag* GetNextTag(BaseTag* tag);
// Frees a tag never attached to an object.
void FreeTag(BaseTag* tag);
UVWHandle GetUVWData(BaseTag* tag);
void SetUVWFace(UVWHandle handle, LONG index, const UVWQuad& quad);
void GetUVWFace(UVWHandle handle, LONG index, UVWQuad* quad);

#endif
