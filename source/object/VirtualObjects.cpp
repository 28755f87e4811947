// The build of the object's virtual objects, and the dimension query's counterpart: the box.
#include <cmath>

#include "CTolvoPlugin.h"
#include "LeafShape.h"
#include "Otolvo.h"
#include "Tolvo.h"

#if TOLVO_EDITION == 120
const char* const kTolvoVersion = "Version 1.20";
#else
const char* const kTolvoVersion = "Version 2.00 <https://tolvo.example.org>";
#endif

BaseObject* CTolvoPlugin::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh)
{
    using namespace Otolvo;
    if (!CacheNeedsRebuild(op, hh) && !IsDataDirty(op, TV_DIRTY_DATA)) return GetCachedResult(op, hh);

    BaseContainer* bc = GetNodeContainer(op);
    bc->SetString(TREE_VERSION, String(kTolvoVersion));
    copy_parameters(*bc);

#if TOLVO_EDITION == 120
    // Without the host's go-ahead the edition makes two empty objects and answers nothing;
    // they are freed again rather than left behind.
    if ((GetHierarchyFlags(hh) & TV_HH_FLAG_BUILD) == 0) {
        Tolvo.mesh = PolygonObject::Alloc(0, 0);
        Blatt.mesh = PolygonObject::Alloc(0, 0);
        if (Tolvo.mesh != nullptr) FreeObject(Tolvo.mesh);
        if (Blatt.mesh != nullptr) FreeObject(Blatt.mesh);
        Tolvo.mesh = nullptr;
        Blatt.mesh = nullptr;
        return nullptr;
    }
#endif

    // The start box is preset before the leaf shape, so that a build that cannot make its leaf
    // shape stores it like any other failed build: the object shows nothing, and its box must
    // not be that of an earlier tree.
    preset_box();
    LeafShape shape;
    if (!prepare_leaf_shape(op, shape)) {
        shape.release();
        bc->SetVector(TREE_BBOX_MIN, Tolvo.bbox_min);
        bc->SetVector(TREE_BBOX_MAX, Tolvo.bbox_max);
        return nullptr;
    }

    GenerateTolvo();
    bc->SetVector(TREE_BBOX_MIN, Tolvo.bbox_min);
    bc->SetVector(TREE_BBOX_MAX, Tolvo.bbox_max);

    PolygonObject* wood = Tolvo.mesh;
    PolygonObject* leaves = Blatt.mesh;
    if (wood == nullptr || leaves == nullptr) {
        shape.release();
        return nullptr;
    }

    BaseObject* result = BaseObject::Alloc(TV_TYPE_NULL_OBJECT);
    if (result == nullptr) {
        FreeObject(wood);
        FreeObject(leaves);
        shape.release();
        return nullptr;
    }

    const bool show_wood = Tolvo.TREE_SHOW_WOOD != 0;
    const bool show_leaves = Tolvo.TREE_SHOW_LEAVES != 0;
    if (show_wood) {
        SetObjectName(wood, String("Tolvo"));
        InsertUnderObject(wood, result);
    }
    if (show_leaves) {
        SetObjectName(leaves, String("Bl\xE4tter"));
        InsertUnderObject(leaves, result);
    }

    SendMessage(wood, TV_MSG_UPDATE, nullptr);
    SendMessage(leaves, TV_MSG_UPDATE, nullptr);
    SendMessage(op, TV_MSG_UPDATE, nullptr);

    if (!show_wood) FreeObject(wood);
    if (!show_leaves) FreeObject(leaves);
    shape.release();
    return result;
}
