/*
 * Grows a tree in-process and copies its two named child meshes into plain vectors, which the
 * engine functions under test take as they are.
 */
#include "tests/engine/EngineTrees.h"

namespace tolvo_test {

namespace {

// A null result, or a name that no polygon child bears, gives an empty mesh and no failure.
PlainMesh MeshOf(const host::Object* result, const std::string& name)
{
    PlainMesh mesh;
    if (result == nullptr) return mesh;
    for (const auto& child : result->children())
        if (const auto* object = dynamic_cast<const host::PolygonObject*>(child.get()); object && child->name() == name) {
            for (size_t i = 0; i < object->points().size(); ++i) {
                const TvVector& p = object->points()[i];
                mesh.points.push_back({p.x, p.y, p.z});
            }
            for (size_t i = 0; i < object->polygons().size(); ++i) mesh.polygons.push_back(object->polygons()[i]);
        }
    return mesh;
}

} // namespace

PlainTree GrowPlain(const nlohmann::json& params)
{
    PlainTree tree;
    tree.grown = GrowInProcess(params);
    tree.wood = MeshOf(tree.grown.result, "Tolvo");
    tree.leaves = MeshOf(tree.grown.result, "Bl\xC3\xA4tter");
    return tree;
}

} // namespace tolvo_test
