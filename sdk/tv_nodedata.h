// The classes a plug-in derives its node data from, and object registration.
#ifndef TOLVO_SDK_TV_NODEDATA_H
#define TOLVO_SDK_TV_NODEDATA_H

#include "tv_container.h"
#include "tv_file.h"
#include "tv_handle.h"
#include "tv_objects.h"
#include "tv_string.h"
#include "tv_types.h"

// One level of a parameter's description ID.
struct DescLevel {
    LONG id = 0;
};

// A parameter's description ID; level 0 holds the parameter ID.
class DescID {
public:
    DescID() = default;
    explicit DescID(LONG id) : depth_(1) { levels_[0].id = id; }
    explicit DescID(const TvDescID& id);
    const DescLevel& operator[](LONG level) const;

private:
    LONG depth_ = 0;
    DescLevel levels_[TV_DESCID_MAX_DEPTH];
};

// A parameter value as the host hands it over.
class GeData {
public:
    TOLVO_SDK_HANDLE_CLASS(GeData);
};

class BaseData {
public:
    virtual ~BaseData() = default;
};

class NodeData : public BaseData {
public:
    virtual Bool Init(GeListNode* node);
    virtual Bool Read(GeListNode* node, HyperFile* hf, LONG level);
    virtual Bool Write(GeListNode* node, HyperFile* hf);
    virtual Bool Message(GeListNode* node, LONG type, void* data);
    virtual Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, LONG flags,
                              const BaseContainer* itemdesc);
};

class ObjectData : public NodeData {
public:
    virtual void GetDimension(BaseObject* op, Vector* mp, Vector* rad);
    virtual BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh);
};

using DataAllocator = NodeData*();

// Registers an object type with the host. With the generator flag (4) the host is also
// handed the object's GetVirtualObjects.
#if TOLVO_EDITION == 120
Bool RegisterObjectPlugin(LONG id, const String& str, LONG info, DataAllocator* g, const char* description, const char* icon,
                          const char* small_icon, LONG disklevel);
#else
Bool RegisterObjectPlugin(LONG id, const String& str, LONG info, DataAllocator* g, const char* description, BaseBitmap* icon,
                          LONG disklevel);
#endif

#endif
