// The generator object's node data: parameters, persisted label, messages, enabling, and the
// build of its virtual objects.
#ifndef TOLVO_CTOLVOPLUGIN_H
#define TOLVO_CTOLVOPLUGIN_H

#include "tolvo_sdk.h"

class CTolvoPlugin : public ObjectData {
public:
    String label;

    ~CTolvoPlugin() override = default;
    Bool Init(GeListNode* node) override;
    Bool Read(GeListNode* node, HyperFile* hf, LONG level) override;
    Bool Write(GeListNode* node, HyperFile* hf) override;
    Bool Message(GeListNode* node, LONG type, void* data) override;
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, LONG flags,
                      const BaseContainer* itemdesc) override;
    void GetDimension(BaseObject* op, Vector* mp, Vector* rad) override;
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;

    // The allocator handed to the host: a new object, or null when memory is exhausted.
    static NodeData* Alloc();
};

// The object's plug-in ID.
constexpr LONG ID_TOLVO = TV_TYPE_TOLVO;

// Copies a parameter container into the generator records, with every fallback and clamp,
// keeping each value inside the limits the records and recursions can hold.
void copy_parameters(const BaseContainer& bc);

// The version text every build stores in the object.
extern const char* const kTolvoVersion;

#endif
