#include "tv_nodedata.h"

#include <algorithm>

#include "tv_host.h"
#include "tv_memory.h"

using tolvo_sdk::As;
using tolvo_sdk::host;

DescID::DescID(const TvDescID& id) : depth_(std::clamp<LONG>(id.depth, 0, TV_DESCID_MAX_DEPTH))
{
    for (LONG i = 0; i < depth_; ++i) levels_[i].id = id.ids[i];
}

const DescLevel& DescID::operator[](LONG level) const
{
    static const DescLevel none;
    return level >= 0 && level < depth_ ? levels_[level] : none;
}

Bool NodeData::Init(GeListNode*) { return true; }
Bool NodeData::Read(GeListNode*, HyperFile*, LONG) { return true; }
Bool NodeData::Write(GeListNode*, HyperFile*) { return true; }
Bool NodeData::Message(GeListNode*, LONG, void*) { return true; }
Bool NodeData::GetDEnabling(GeListNode*, const DescID&, const GeData&, LONG, const BaseContainer*) { return true; }

void ObjectData::GetDimension(BaseObject*, Vector* mp, Vector* rad)
{
    *mp = Vector{0, 0, 0};
    *rad = Vector{0, 0, 0};
}

BaseObject* ObjectData::GetVirtualObjects(BaseObject*, HierarchyHelp*) { return nullptr; }

namespace {

// The host calls these with the data its `alloc` answered; they forward to the overrides.
NodeData* Data(void* data) { return static_cast<NodeData*>(data); }

void* AllocThunk(void* user)
{
    auto* allocator = reinterpret_cast<DataAllocator*>(user);
    return allocator();
}
void DestroyThunk(void* data) { gDelete(Data(data)); }
int32_t InitThunk(void* data, TvNode* node) { return Data(data)->Init(As<GeListNode>(node)) ? 1 : 0; }
int32_t ReadThunk(void* data, TvNode* node, TvHyperFile* hf, int32_t level)
{
    return Data(data)->Read(As<GeListNode>(node), As<HyperFile>(hf), level) ? 1 : 0;
}
int32_t WriteThunk(void* data, TvNode* node, TvHyperFile* hf)
{
    return Data(data)->Write(As<GeListNode>(node), As<HyperFile>(hf)) ? 1 : 0;
}
int32_t MessageThunk(void* data, TvNode* node, int32_t type, void* msg)
{
    return Data(data)->Message(As<GeListNode>(node), type, msg) ? 1 : 0;
}
int32_t DEnablingThunk(void* data, TvNode* node, const TvDescID* id, const TvGeData* value, int32_t flags,
                       const TvContainer* itemdesc)
{
    const DescID descid = id != nullptr ? DescID(*id) : DescID();
    return Data(data)->GetDEnabling(As<GeListNode>(node), descid, *As<GeData>(value), flags, As<BaseContainer>(itemdesc)) ? 1 : 0;
}
void DimensionThunk(void* data, TvNode* op, TvVector* mp, TvVector* rad)
{
    static_cast<ObjectData*>(Data(data))->GetDimension(As<BaseObject>(op), mp, rad);
}
TvNode* VirtualObjectsThunk(void* data, TvNode* op, TvHierarchyHelp* hh)
{
    return As<TvNode>(static_cast<ObjectData*>(Data(data))->GetVirtualObjects(As<BaseObject>(op), As<HierarchyHelp>(hh)));
}

TvObjectCallbacks Callbacks(DataAllocator* g, LONG info)
{
    TvObjectCallbacks cb{};
    cb.size = sizeof(cb);
    cb.user = reinterpret_cast<void*>(g);
    cb.alloc = AllocThunk;
    cb.destroy = DestroyThunk;
    cb.init = InitThunk;
    cb.read = ReadThunk;
    cb.write = WriteThunk;
    cb.message = MessageThunk;
    cb.get_denabling = DEnablingThunk;
    cb.get_dimension = DimensionThunk;
    if ((info & TV_OBJECT_GENERATOR) != 0) cb.get_virtual_objects = VirtualObjectsThunk;
    return cb;
}

} // namespace

#if TOLVO_EDITION == 120
Bool RegisterObjectPlugin(LONG id, const String& str, LONG info, DataAllocator* g, const char* description, const char* icon,
                          const char* small_icon, LONG disklevel)
{
    const TvObjectCallbacks cb = Callbacks(g, info);
    return host->register_object_plugin(tolvo_sdk::context, id, str.Handle(), info, &cb, description, icon, small_icon,
                                        disklevel) != 0;
}
#else
Bool RegisterObjectPlugin(LONG id, const String& str, LONG info, DataAllocator* g, const char* description, BaseBitmap* icon,
                          LONG disklevel)
{
    const TvObjectCallbacks cb = Callbacks(g, info);
    return host->register_object_plugin(tolvo_sdk::context, id, str.Handle(), info, &cb, description, As<TvBitmap>(icon),
                                        disklevel) != 0;
}
#endif
