// A generator's cache and dirty state.
#include "host/table/Fill.h"
#include "host/table/Handles.h"

namespace host {
namespace {

// Rebuild when the generator was never built, its last build answered nothing, or something
// below it changed since.
int32_t CacheNeedsRebuild(TvNode* handle, TvHierarchyHelp*)
{
    const Object* object = AsObject(handle);
    if (object == nullptr) return 1;
    return !object->ever_built || object->cache() == nullptr || object->children_version() != object->built_children_version ? 1
                                                                                                                             : 0;
}

int32_t IsDataDirty(TvNode* handle, int32_t flags)
{
    const Object* object = AsObject(handle);
    if (object == nullptr) return 0;
    return (flags & TV_DIRTY_DATA) != 0 && object->data_version() != object->checked_data_version ? 1 : 0;
}

TvNode* GetCachedResult(TvNode* handle, TvHierarchyHelp*)
{
    Object* object = AsObject(handle);
    return object != nullptr ? ToHandle(object->cache()) : nullptr;
}

uint32_t HierarchyHelpFlags(TvHierarchyHelp* hh) { return hh != nullptr ? AsRequest(hh)->flags : 0; }

} // namespace

void FillCache(TvHostTable& t)
{
    t.object_cache_needs_rebuild = CacheNeedsRebuild;
    t.object_is_data_dirty = IsDataDirty;
    t.object_get_cached_result = GetCachedResult;
    t.hierarchy_help_flags = HierarchyHelpFlags;
}

} // namespace host
