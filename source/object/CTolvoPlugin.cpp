/*
 * Ties the generator object to the host: fills a new node's container with starting parameters,
 * saves and loads the label, and answers queries about enabled parameters and bounds. Bounds come
 * from the node's own container, but enabling reads the global generator records, so its answer
 * follows the values they hold at that moment.
 */
#include "CTolvoPlugin.h"

#include "Otolvo.h"
#include "OtolvoTable.h"
#include "Tolvo.h"

NodeData* CTolvoPlugin::Alloc() { return gNew<CTolvoPlugin>(); }

Bool CTolvoPlugin::Init(GeListNode* node)
{
    label = String("Tolvo");
    BaseContainer* bc = GetNodeContainer(node);
    // The table keeps each value in one numeric form; the entry's type picks the cast and the
    // container setter.
    for (const InitValue& v : Otolvo::kInitValues) {
        switch (v.type) {
        case ParameterType::kLong: bc->SetLong(v.id, static_cast<LONG>(v.value)); break;
        case ParameterType::kReal: bc->SetReal(v.id, static_cast<Real>(v.value)); break;
        case ParameterType::kBool: bc->SetBool(v.id, v.value != 0); break;
        default: break; // the description gives no vector or string an Init value
        }
    }
    return true;
}

Bool CTolvoPlugin::Read(GeListNode*, HyperFile* hf, LONG level)
{
    // A negative level leaves the label as it was and still succeeds.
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
    // Just the first level of the id is compared; parameters not listed stay enabled.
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
    // Without a stored box both corners are zero, and so are centre and radius. With min.x -2 and
    // max.x 6, the centre is 2 and the radius 4.
    const Vector min = bc->GetVector(Otolvo::TREE_BBOX_MIN, Vector{0, 0, 0});
    const Vector max = bc->GetVector(Otolvo::TREE_BBOX_MAX, Vector{0, 0, 0});
    const Real half = static_cast<Real>(0.5);
    *mp = Vector{(max.x + min.x) * half, (max.y + min.y) * half, (max.z + min.z) * half};
    *rad = max - *mp;
}
