// Trees grown in-process, and the files written of them read back.
#ifndef TOLVO_TEST_TREEFILES_H
#define TOLVO_TEST_TREEFILES_H

#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "host/model/Node.h"

namespace tolvo_test {

struct Grown {
    std::unique_ptr<host::Object> generator;
    const host::Object* result = nullptr; // owned by the generator; null when it built nothing
};

// A new Tolvo object with `params` ({"NAME": value}) set on its Init values and `leaf` as its
// first child, built.
Grown GrowInProcess(const nlohmann::json& params = nlohmann::json::object(), std::unique_ptr<host::PolygonObject> leaf = nullptr);

// Whether this edition has roots (and with them the 4000-series parameters).
bool EditionHasRoots();

// A file of tests/fixtures/io.
std::string IoFixture(const std::string& name);

// A .glb or .gltf file read back with tinygltf; fails the test when it cannot be read.
tinygltf::Model LoadGltf(const std::string& path);

// The node named `name` (UTF-8), or null.
const tinygltf::Node* FindNode(const tinygltf::Model& model, const std::string& name);

// The float elements of an accessor, `components` to an element.
std::vector<float> FloatsOf(const tinygltf::Model& model, int accessor);
// The elements of an index accessor.
std::vector<uint32_t> IndicesOf(const tinygltf::Model& model, int accessor);

} // namespace tolvo_test

#endif
