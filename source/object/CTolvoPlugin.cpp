#include "CTolvoPlugin.h"

#include "Otolvo.h"
#include "Tolvo.h"

NodeData* CTolvoPlugin::Alloc() { return gNew<CTolvoPlugin>(); }

Bool CTolvoPlugin::Init(GeListNode* node)
{
    label = String("Tolvo");
    BaseContainer* bc = GetNodeContainer(node);
#if TOLVO_EDITION == 120
    bc->SetLong(Otolvo::TREE_LEVELS, 5);
    bc->SetReal(Otolvo::TREE_JITTER, 0.5f);
#else
    bc->SetLong(Otolvo::TREE_LEVELS, 4);
    bc->SetReal(Otolvo::TREE_JITTER, 0.25);
#endif
    bc->SetLong(Otolvo::TREE_MAX_DEPTH, 16);
    bc->SetLong(Otolvo::TREE_BRANCHES, 3);
    bc->SetReal(Otolvo::TREE_BRANCH_ANGLE, static_cast<Real>(0.7330382858376184));
    bc->SetReal(Otolvo::TREE_BRANCH_TWIST, static_cast<Real>(0.4363323129985824));
    bc->SetReal(Otolvo::TREE_LENGTH_FACTOR, static_cast<Real>(0.7));
    bc->SetReal(Otolvo::TREE_RADIUS_FACTOR, static_cast<Real>(0.8));
    bc->SetReal(Otolvo::TREE_LENGTH, 115);
    bc->SetReal(Otolvo::TREE_RADIUS, 10);
    bc->SetReal(Otolvo::TREE_MIN_RADIUS, 0);
    bc->SetLong(Otolvo::TREE_SIDES, 16);
    bc->SetLong(Otolvo::TREE_SEGMENTS, 4);
    bc->SetReal(Otolvo::TREE_BEND_X, static_cast<Real>(0.06981317007977318));
    bc->SetReal(Otolvo::TREE_BEND_Z, static_cast<Real>(0.06981317007977318));
    bc->SetReal(Otolvo::LEAF_SIZE, 1);
    bc->SetReal(Otolvo::TREE_GRAVITY, static_cast<Real>(0.04));
    bc->SetReal(Otolvo::LEAF_ALIGN, 0);
    bc->SetBool(Otolvo::TREE_CONTINUOUS, true);
    bc->SetReal(Otolvo::LEAF_STRETCH, 1);
    bc->SetBool(Otolvo::TREE_SHOW_WOOD, true);
    bc->SetBool(Otolvo::TREE_SHOW_LEAVES, true);
    bc->SetLong(Otolvo::TREE_BARE_LEVELS, 0);
    bc->SetReal(Otolvo::LEAF_ANGLE, 0);
    bc->SetReal(Otolvo::LEAF_ROTATION, 0);
    bc->SetLong(Otolvo::LEAF_SEGMENTS, 0);
    bc->SetReal(Otolvo::LEAF_TWIST, 0);
    bc->SetLong(Otolvo::LEAF_COUNT, 1);
#if TOLVO_EDITION != 120
    bc->SetReal(Otolvo::ROOT_LENGTH, 59);
    bc->SetReal(Otolvo::ROOT_RADIUS, 10);
    bc->SetLong(Otolvo::ROOT_LEVELS, 4);
    bc->SetLong(Otolvo::ROOT_BRANCHES, 5);
    bc->SetReal(Otolvo::ROOT_BRANCH_ANGLE, 0.6108652381980153);
    bc->SetReal(Otolvo::ROOT_TWIST, 0);
    bc->SetReal(Otolvo::ROOT_LENGTH_FACTOR, 0.73);
    bc->SetReal(Otolvo::ROOT_RADIUS_FACTOR, 1);
    bc->SetReal(Otolvo::ROOT_SPREAD_ANGLE, 1.48352986419518);
    bc->SetLong(Otolvo::ROOT_SEGMENTS, 7);
    bc->SetReal(Otolvo::ROOT_BEND_X, 0);
    bc->SetReal(Otolvo::ROOT_BEND_Z, 0);
    bc->SetReal(Otolvo::ROOT_GRAVITY, 0.04);
    bc->SetReal(Otolvo::ROOT_JITTER, 0.15);
    bc->SetLong(Otolvo::ROOT_BARE_LEVELS, 0);
    bc->SetLong(Otolvo::ROOT_MAX_DEPTH, 16);
    bc->SetReal(Otolvo::ROOT_MIN_RADIUS, 0);
    bc->SetBool(Otolvo::ROOT_CONTINUOUS, false);
    bc->SetReal(Otolvo::ROOT_OFFSET, 0);
    bc->SetBool(Otolvo::ROOT_ENABLE, false);
    bc->SetReal(Otolvo::TREE_RND_LENGTH, 0.1);
    bc->SetReal(Otolvo::TREE_RND_ANGLE, 0.02);
    bc->SetReal(Otolvo::TREE_RND_TWIST, 0.02);
    bc->SetReal(Otolvo::TREE_RND_DROP, 0);
    bc->SetReal(Otolvo::LEAF_RND_ANGLE, 0.1);
    bc->SetReal(Otolvo::LEAF_RND_ROTATION, 0.1);
    bc->SetReal(Otolvo::LEAF_RND_DROP, 0);
    bc->SetReal(Otolvo::LEAF_RND_TWIST, 0.1);
    bc->SetReal(Otolvo::ROOT_RND_LENGTH, 0.1);
    bc->SetReal(Otolvo::ROOT_RND_ANGLE, 0.02);
    bc->SetReal(Otolvo::ROOT_RND_TWIST, 0.02);
    bc->SetReal(Otolvo::ROOT_RND_DROP, 0);
#endif
    return true;
}

Bool CTolvoPlugin::Read(GeListNode*, HyperFile* hf, LONG level)
{
    if (level >= 0) hf->ReadString(&label);
    return true;
}

Bool CTolvoPlugin::Write(GeListNode*, HyperFile* hf)
{
    hf->WriteString(label);
    return true;
}

Bool CTolvoPlugin::Message(GeListNode* node, LONG type, void*)
{
    if (type == TV_MSG_NEW_PHONG) static_cast<BaseObject*>(static_cast<BaseList2D*>(node))->SetPhong(true, false, 0);
    return true;
}

Bool CTolvoPlugin::GetDEnabling(GeListNode* node, const DescID& id, const GeData&, LONG, const BaseContainer*)
{
    using namespace Otolvo;
    if (node == nullptr) return false;
    switch (id[0].id) {
    case TREE_MAX_DEPTH:
    case TREE_BARE_LEVELS: return Tolvo.TREE_CONTINUOUS != 0;
#if TOLVO_EDITION == 120
    case LEAF_SCALE_BY_RADIUS: return Tolvo.LEAF_SEGMENTS != 0;
#else
    case LEAF_ANGLE:
    case LEAF_TWIST:
    case LEAF_SCALE_BY_RADIUS: return Tolvo.LEAF_SEGMENTS != 0;
    case ROOT_BARE_LEVELS:
    case ROOT_MAX_DEPTH: return TolvoRoots.ROOT_CONTINUOUS != 0;
#endif
    default: return true;
    }
}

void CTolvoPlugin::GetDimension(BaseObject* op, Vector* mp, Vector* rad)
{
    const BaseContainer* bc = GetNodeContainer(op);
    const Vector min = bc->GetVector(Otolvo::TREE_BBOX_MIN, Vector{0, 0, 0});
    const Vector max = bc->GetVector(Otolvo::TREE_BBOX_MAX, Vector{0, 0, 0});
    const Real half = static_cast<Real>(0.5);
    *mp = Vector{(max.x + min.x) * half, (max.y + min.y) * half, (max.z + min.z) * half};
    *rad = max - *mp;
}
