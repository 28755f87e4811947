#include "tv_objects.h"

#include "tv_host.h"

using tolvo_sdk::As;
using tolvo_sdk::host;

Bool BaseSelect::Select(LONG index) { return host->select_select(As<TvSelect>(this), index) != 0; }

BaseObject* BaseObject::Alloc(LONG type) { return As<BaseObject>(host->object_alloc(type)); }

BaseTag* BaseObject::GetFirstTag() { return As<BaseTag>(host->object_get_first_tag(As<TvNode>(this))); }

BaseTag* BaseObject::MakeTag(LONG type, BaseTag* pred)
{
    return As<BaseTag>(host->object_make_tag(As<TvNode>(this), type, As<TvNode>(pred)));
}

BaseTag* BaseObject::MakeVariableTag(LONG type, LONG count, BaseTag* pred)
{
    return As<BaseTag>(host->object_make_variable_tag(As<TvNode>(this), type, count, As<TvNode>(pred)));
}

Bool BaseObject::SetPhong(Bool on, Bool anglelimit, Real angle)
{
    return host->object_set_phong(As<TvNode>(this), on ? 1 : 0, anglelimit ? 1 : 0, angle) != 0;
}

PolygonObject* PolygonObject::Alloc(LONG pcnt, LONG vcnt) { return As<PolygonObject>(host->polygon_object_alloc(pcnt, vcnt)); }

UVWTag* UVWTag::Alloc(LONG count) { return As<UVWTag>(host->uvw_tag_alloc(count)); }

BaseSelect* SelectionTag::GetBaseSelect() { return As<BaseSelect>(host->selection_tag_get_select(As<TvNode>(this))); }

BaseContainer* GetNodeContainer(GeListNode* node) { return As<BaseContainer>(host->node_get_container(As<TvNode>(node))); }
LONG GetTypeId(const GeListNode* node) { return host->node_get_type(As<TvNode>(node)); }
void SetObjectName(BaseList2D* node, const String& name) { host->node_set_name(As<TvNode>(node), name.Handle()); }

BaseObject* GetFirstChild(BaseObject* object) { return As<BaseObject>(host->object_get_first_child(As<TvNode>(object))); }
void InsertUnderObject(BaseObject* child, BaseObject* parent)
{
    host->object_insert_under(As<TvNode>(child), As<TvNode>(parent));
}
Bool SendMessage(GeListNode* node, LONG type, void* data) { return host->object_send_message(As<TvNode>(node), type, data) != 0; }
void FreeObject(BaseObject* object) { host->object_free(As<TvNode>(object)); }

LONG CountPoints(const BaseObject* object) { return host->polygon_count_points(As<TvNode>(object)); }
LONG CountPolygons(const BaseObject* object) { return host->polygon_count_polygons(As<TvNode>(object)); }
Vector* GetWritablePoints(BaseObject* object) { return host->polygon_get_writable_points(As<TvNode>(object)); }
HostPolygon* GetWritablePolygons(BaseObject* object) { return host->polygon_get_writable_polygons(As<TvNode>(object)); }

Bool CacheNeedsRebuild(BaseObject* object, HierarchyHelp* hh)
{
    return host->object_cache_needs_rebuild(As<TvNode>(object), As<TvHierarchyHelp>(hh)) != 0;
}
Bool IsDataDirty(BaseObject* object, LONG flags) { return host->object_is_data_dirty(As<TvNode>(object), flags) != 0; }
BaseObject* GetCachedResult(BaseObject* object, HierarchyHelp* hh)
{
    return As<BaseObject>(host->object_get_cached_result(As<TvNode>(object), As<TvHierarchyHelp>(hh)));
}
uint32_t GetHierarchyFlags(HierarchyHelp* hh) { return host->hierarchy_help_flags(As<TvHierarchyHelp>(hh)); }

BaseTag* GetNextTag(BaseTag* tag) { return As<BaseTag>(host->tag_get_next(As<TvNode>(tag))); }
void FreeTag(BaseTag* tag) { host->tag_free(As<TvNode>(tag)); }
UVWHandle GetUVWData(BaseTag* tag) { return host->uvw_get_data(As<TvNode>(tag)); }
void SetUVWFace(UVWHandle handle, LONG index, const UVWQuad& quad) { host->uvw_set_face(handle, index, &quad); }
void GetUVWFace(UVWHandle handle, LONG index, UVWQuad* quad) { host->uvw_get_face(handle, index, quad); }
