// Trees grown in-process for the engine modules' tests, their meshes as plain arrays.
#ifndef TOLVO_TEST_ENGINETREES_H
#define TOLVO_TEST_ENGINETREES_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/engine/PointGrid.h"
#include "tests/support/TreeFiles.h"
#include "sdk/tolvo_host_api.h"

namespace tolvo_test {

struct PlainMesh {
    std::vector<host::engine::Point3> points;
    std::vector<TvPolygon> polygons;
};

struct PlainTree {
    Grown grown;
    PlainMesh wood, leaves;
};

// A tree from `params` on the Init values; its wood "Tolvo" and leaves "Blätter".
PlainTree GrowPlain(const nlohmann::json& params = nlohmann::json::object());

} // namespace tolvo_test

#endif
