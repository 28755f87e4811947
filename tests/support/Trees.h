// Generator objects set up for a test, and the parts of a result a test looks at.
#ifndef TOLVO_TEST_TREES_H
#define TOLVO_TEST_TREES_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/model/Container.h"
#include "host/model/Node.h"

namespace tolvo_test {

using Param = std::pair<int32_t, host::Value>;
using Params = std::vector<Param>;

// A tree of 4 levels without randomness, bend, gravity or jitter, roots off: what the empty container's
// fallbacks give once those are set to 0.
Params PlainTree();

// `base` with `more` on top (a later entry wins).
Params With(Params base, const Params& more);

// A generator whose container holds exactly `params` (an empty container first).
std::unique_ptr<host::Object> GeneratorWith(const Params& params);
// A new generator with its Init values and `params` on top.
std::unique_ptr<host::Object> InitGeneratorWith(const Params& params);

// A generator built from `params` on top of the plain tree (or, with `init`, of its Init
// values), with `shape` as its leaf shape; its result and the two objects in it (null where
// not shown). The result belongs to the generator.
struct GrownTree {
    std::unique_ptr<host::Object> generator;
    const host::Object* result = nullptr;
    const host::PolygonObject* wood = nullptr;
    const host::PolygonObject* leaves = nullptr;
};
GrownTree Grow(const Params& params, std::unique_ptr<host::PolygonObject> shape = nullptr, bool init = false);

// The container's value of `params` as the records will hold it, for direct driver runs.
host::Container ContainerOf(const Params& params);

// Tags of a result's objects.
const host::UVWTag* UVWOf(const host::PolygonObject& mesh);
const host::SelectionTag* SelectionOf(const host::PolygonObject& mesh);
std::vector<const host::PhongTag*> PhongsOf(const host::PolygonObject& mesh);
int CountTags(const host::PolygonObject& mesh, int32_t type);

// The centre of `count` points of a mesh from point `first` on: a ring's centre.
TvVector Centroid(const host::PolygonObject& mesh, size_t first, size_t count);
double Distance(const TvVector& a, const TvVector& b);

} // namespace tolvo_test

#endif
