// Tags, UVW data and selections.
#include "host/table/Fill.h"
#include "host/table/Handles.h"
#include "host/table/FillProgress.h"

namespace host {
namespace {

TvNode* ObjectGetFirstTag(TvNode* handle)
{
    Object* object = AsObject(handle);
    return object != nullptr && !object->tags().empty() ? ToHandle(object->tags().front().get()) : nullptr;
}

TvNode* MakeTagOn(Object* object, int32_t type, int32_t count, TvNode* pred)
{
    if (object == nullptr) return nullptr;
    std::unique_ptr<Tag> tag = MakeTag(type, count);
    if (!tag) return nullptr;
    return ToHandle(object->AttachTag(std::move(tag), AsTag(pred)));
}

TvNode* ObjectMakeTag(TvNode* handle, int32_t type, TvNode* pred)
{
    Object* object = AsObject(handle);
    // A variable tag made without a count gets one entry per polygon.
    const auto* polygons = dynamic_cast<PolygonObject*>(object);
    const int32_t count = polygons != nullptr ? static_cast<int32_t>(polygons->polygons().size()) : 0;
    return MakeTagOn(object, type, count, pred);
}

TvNode* ObjectMakeVariableTag(TvNode* handle, int32_t type, int32_t count, TvNode* pred)
{
    if (count < 0) return nullptr;
    return MakeTagOn(AsObject(handle), type, count, pred);
}

int32_t ObjectSetPhong(TvNode* handle, int32_t on, int32_t angle_limit, TvReal angle)
{
    Object* object = AsObject(handle);
    if (object == nullptr) return 0;
    // The new tag first: an object whose new tag cannot be made keeps the one it had.
    if (!AllocationAllowed()) return 0;
    auto tag = std::make_unique<PhongTag>(on != 0, angle_limit != 0, angle);
    object->RemoveTags(TV_TYPE_PHONG_TAG);
    object->AttachTag(std::move(tag));
    return 1;
}

TvNode* TagGetNext(TvNode* handle)
{
    Tag* tag = AsTag(handle);
    return tag != nullptr && tag->owner() != nullptr ? ToHandle(tag->owner()->NextTag(tag)) : nullptr;
}

TvNode* UVWTagAlloc(int32_t count) { return ToHandle(UVWTag::Make(count).release()); }

void TagFree(TvNode* handle)
{
    Tag* tag = AsTag(handle);
    if (tag == nullptr) return;
    if (tag->owner() != nullptr) {
        tag->owner()->RemoveTag(tag); // the unique_ptr it answers frees the tag
        return;
    }
    delete tag;
}

// Called for every polygon a build writes, so it looks at the node's type instead of walking
// the class hierarchy: the host makes nodes of the UVW tag type only as UVWTag.
UVWTag* AsUVW(TvUVWHandle* h)
{
    Node* node = reinterpret_cast<Node*>(h);
    return node != nullptr && node->type() == TV_TYPE_UVW_TAG ? static_cast<UVWTag*>(node) : nullptr;
}

TvUVWHandle* UVWGetData(TvNode* handle)
{
    auto* tag = dynamic_cast<UVWTag*>(AsNode(handle));
    return reinterpret_cast<TvUVWHandle*>(static_cast<Node*>(tag));
}

void UVWSetFace(TvUVWHandle* handle, int32_t index, const TvUVWQuad* quad)
{
    UVWTag* tag = AsUVW(handle);
    if (tag == nullptr || quad == nullptr || index < 0 || static_cast<size_t>(index) >= tag->quads().size()) return;
    tag->quads()[static_cast<size_t>(index)] = *quad;
}

void UVWGetFace(TvUVWHandle* handle, int32_t index, TvUVWQuad* quad)
{
    if (quad == nullptr) return;
    UVWTag* tag = handle != nullptr ? AsUVW(handle) : nullptr;
    if (tag == nullptr || index < 0 || static_cast<size_t>(index) >= tag->quads().size()) {
        *quad = TvUVWQuad{}; // an entry the tag does not have reads as a new entry
        return;
    }
    *quad = tag->quads()[static_cast<size_t>(index)];
}

TvSelect* SelectionTagGetSelect(TvNode* handle)
{
    auto* tag = dynamic_cast<SelectionTag*>(AsNode(handle));
    return tag != nullptr ? reinterpret_cast<TvSelect*>(&tag->select()) : nullptr;
}

int32_t SelectSelect(TvSelect* select, int32_t index)
{
    NoteFilledPolygon();
    return select != nullptr && AsSelect(select)->Add(index) ? 1 : 0;
}

} // namespace

void FillTags(TvHostTable& t)
{
    t.object_get_first_tag = ObjectGetFirstTag;
    t.object_make_tag = ObjectMakeTag;
    t.object_make_variable_tag = ObjectMakeVariableTag;
    t.object_set_phong = ObjectSetPhong;
    t.tag_get_next = TagGetNext;
    t.uvw_tag_alloc = UVWTagAlloc;
    t.tag_free = TagFree;
    t.uvw_get_data = UVWGetData;
    t.uvw_set_face = UVWSetFace;
    t.uvw_get_face = UVWGetFace;
    t.selection_tag_get_select = SelectionTagGetSelect;
    t.select_select = SelectSelect;
}

} // namespace host
