// Conversions between the table's opaque handles and the host's own types.
#ifndef TOLVO_HOST_HANDLES_H
#define TOLVO_HOST_HANDLES_H

#include <string>

#include "host/model/Container.h"
#include "host/model/Node.h"
#include "host/model/Select.h"
#include "sdk/tolvo_host_api.h"

namespace host {

// A string handed to a plug-in.
struct HostString {
    std::string utf8;
};

// What a generator is asked with.
struct BuildRequest {
    uint32_t flags = TV_HH_FLAG_BUILD;
};

inline Node* AsNode(TvNode* h) { return reinterpret_cast<Node*>(h); }
inline const Node* AsNode(const TvNode* h) { return reinterpret_cast<const Node*>(h); }
inline TvNode* ToHandle(Node* n) { return reinterpret_cast<TvNode*>(n); }
inline Object* AsObject(TvNode* h) { return dynamic_cast<Object*>(AsNode(h)); }
inline const Object* AsObject(const TvNode* h) { return dynamic_cast<const Object*>(AsNode(h)); }
inline Tag* AsTag(TvNode* h) { return dynamic_cast<Tag*>(AsNode(h)); }
inline PolygonObject* AsPolygonObject(TvNode* h) { return dynamic_cast<PolygonObject*>(AsNode(h)); }
inline const PolygonObject* AsPolygonObject(const TvNode* h) { return dynamic_cast<const PolygonObject*>(AsNode(h)); }
inline Container* AsContainer(TvContainer* h) { return reinterpret_cast<Container*>(h); }
inline const Container* AsContainer(const TvContainer* h) { return reinterpret_cast<const Container*>(h); }
inline TvContainer* ToHandle(Container* c) { return reinterpret_cast<TvContainer*>(c); }
inline Select* AsSelect(TvSelect* h) { return reinterpret_cast<Select*>(h); }
inline HostString* AsString(TvString* h) { return reinterpret_cast<HostString*>(h); }
inline const HostString* AsString(const TvString* h) { return reinterpret_cast<const HostString*>(h); }
inline TvString* ToHandle(HostString* s) { return reinterpret_cast<TvString*>(s); }
inline BuildRequest* AsRequest(TvHierarchyHelp* h) { return reinterpret_cast<BuildRequest*>(h); }
inline TvHierarchyHelp* ToHandle(BuildRequest* r) { return reinterpret_cast<TvHierarchyHelp*>(r); }

// A new plug-in string holding `utf8`.
TvString* NewString(std::string utf8);
// The text of a string handle; empty for null.
std::string TextOf(const TvString* s);

} // namespace host

#endif
