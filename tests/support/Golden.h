// Reference trees: inputs and exact expected meshes, computed by a separate implementation.
#ifndef TOLVO_TEST_GOLDEN_H
#define TOLVO_TEST_GOLDEN_H

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/model/Node.h"

namespace tolvo_test {

// The names of the reference trees in the fixtures (NAME of NAME.in.json).
std::vector<std::string> GoldenNames();
nlohmann::json LoadGoldenInput(const std::string& name);
nlohmann::json LoadGoldenOutput(const std::string& name);

// A generator set up as a reference input says: Init values or an empty container, the
// parameters on top, and the leaf shape as its first child.
std::unique_ptr<host::Object> GeneratorFor(const nlohmann::json& input);

// The wood and leaves objects in a result, by name; null when not shown.
const host::PolygonObject* FindWood(const host::Object* result);
const host::PolygonObject* FindLeaves(const host::Object* result);

} // namespace tolvo_test

#endif
