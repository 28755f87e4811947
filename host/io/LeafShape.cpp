#include "LeafShape.h"

#include <algorithm>

namespace host::io {

std::unique_ptr<PolygonObject> MakeLeafObject(const LeafShape& shape)
{
    auto object = PolygonObject::Make(static_cast<int32_t>(shape.points.size()), static_cast<int32_t>(shape.polygons.size()));
    if (!object) return nullptr;
    std::copy(shape.points.begin(), shape.points.end(), object->points().data());
    std::copy(shape.polygons.begin(), shape.polygons.end(), object->polygons().data());
    if (!shape.uvw.empty()) {
        auto tag = UVWTag::Make(static_cast<int32_t>(shape.uvw.size()));
        if (!tag) return nullptr;
        std::copy(shape.uvw.begin(), shape.uvw.end(), tag->quads().data());
        object->AttachTag(std::move(tag));
    }
    return object;
}

} // namespace host::io
