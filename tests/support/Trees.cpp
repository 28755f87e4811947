/*
 * Sets up generators from lists of id and value, builds them and picks out the parts of the
 * result. Lists are applied front to back, which is what lets a later entry override an earlier
 * one. Grow ties the steps together: it makes the generator, attaches the leaf shape, builds, and
 * then looks up wood and leaves in the result.
 */
#include "tests/support/Trees.h"

#include <cmath>

#include "tests/support/Golden.h"
#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "host/generate/Generator.h"
#include "sdk/tv_types.h"

namespace tolvo_test {

Params PlainTree()
{
    using namespace Otolvo;
    return
    {
        // The levels' fallback is what the last build used: always say them.
        {TREE_LEVELS, 4}, {TREE_BEND_X, TvReal(0)}, {TREE_BEND_Z, TvReal(0)}, {TREE_GRAVITY, TvReal(0)}, {TREE_JITTER, TvReal(0)},
#if TOLVO_EDITION != 120
            {ROOT_BEND_X, TvReal(0)}, {ROOT_BEND_Z, TvReal(0)}, {ROOT_GRAVITY, TvReal(0)}, {ROOT_JITTER, TvReal(0)},
            {ROOT_ENABLE, false},
#endif
    };
}

Params With(Params base, const Params& more)
{
    // Both entries stay in the list when an id repeats: {id, 1} followed by {id, 2} sets 1 first
    // and ends at 2.
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::unique_ptr<host::Object> GeneratorWith(const Params& params)
{
    auto g = NewTolvo();
    // Drops what a new object starts with, so parameters that are not listed are absent from the
    // container.
    g->container().Clear();
    for (const auto& [id, value] : params) host::SetParameter(*g, id, value);
    return g;
}

std::unique_ptr<host::Object> InitGeneratorWith(const Params& params)
{
    auto g = NewTolvo();
    for (const auto& [id, value] : params) host::SetParameter(*g, id, value);
    return g;
}

host::Container ContainerOf(const Params& params)
{
    host::Container c;
    // Writes to a bare container, with no object and no SetParameter involved.
    for (const auto& [id, value] : params) c.Set(id, value);
    return c;
}

const host::UVWTag* UVWOf(const host::PolygonObject& mesh)
{
    // A null from FindTag passes through the cast as null.
    return dynamic_cast<const host::UVWTag*>(mesh.FindTag(TV_TYPE_UVW_TAG));
}

const host::SelectionTag* SelectionOf(const host::PolygonObject& mesh)
{
    return dynamic_cast<const host::SelectionTag*>(mesh.FindTag(TV_TYPE_POLYGON_SELECTION_TAG));
}

std::vector<const host::PhongTag*> PhongsOf(const host::PolygonObject& mesh)
{
    // The pointers are borrowed from the mesh and keep the order of its tags.
    std::vector<const host::PhongTag*> phongs;
    for (const auto& tag : mesh.tags())
        if (const auto* p = dynamic_cast<const host::PhongTag*>(tag.get())) phongs.push_back(p);
    return phongs;
}

int CountTags(const host::PolygonObject& mesh, int32_t type)
{
    int n = 0;
    for (const auto& tag : mesh.tags())
        if (tag->type() == type) ++n;
    return n;
}

TvVector Centroid(const host::PolygonObject& mesh, size_t first, size_t count)
{
    TvVector c{0, 0, 0};
    // `count` must be at least 1, as the sum is divided by it, and first + count must stay within
    // the mesh's points. Points at x = 0 and x = 2 give x = 1.
    for (size_t i = first; i < first + count; ++i) c = c + mesh.points()[i];
    return c * (1.0 / static_cast<double>(count));
}

double Distance(const TvVector& a, const TvVector& b)
{
    const TvVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

GrownTree Grow(const Params& params, std::unique_ptr<host::PolygonObject> shape, bool init)
{
    GrownTree g;
    // With `init` the plain tree's values are not used at all. Otherwise `params` comes after them
    // and wins.
    g.generator = init ? InitGeneratorWith(params) : GeneratorWith(With(PlainTree(), params));
    if (shape) g.generator->AppendChild(std::move(shape));
    g.result = host::BuildGenerator(*g.generator);
    g.wood = FindWood(g.result);
    g.leaves = FindLeaves(g.result);
    return g;
}

} // namespace tolvo_test
