// The wind data of a polygon object's points, handed from the engine's preparation to the
// glTF writer on the objects it writes. A host tag of the host's own: no plug-in sees it and
// no scene file holds it.
#ifndef TOLVO_HOST_ENGINE_WINDTAG_H
#define TOLVO_HOST_ENGINE_WINDTAG_H

#include <vector>

#include "host/engine/WindData.h"
#include "host/model/Node.h"

namespace host::engine {

// Outside every type number of the platform and the plug-in.
constexpr int32_t kWindTagType = 1900017001;

class WindTag : public Tag {
public:
    explicit WindTag(std::vector<WindPoint> per_point) : Tag(kWindTagType), points(std::move(per_point)) {}
    std::vector<WindPoint> points; // per point of the object
};

// The object's wind data, or null.
inline const WindTag* WindOf(const Object& object) { return dynamic_cast<const WindTag*>(object.FindTag(kWindTagType)); }

} // namespace host::engine

#endif
