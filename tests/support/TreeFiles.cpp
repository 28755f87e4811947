/*
 * Grows a tree in-process from JSON parameters, and reads glTF files back into plain vectors. The
 * two accessor readers go from accessor to buffer view to buffer and add both byte offsets to find
 * the first element.
 */
#include "tests/support/TreeFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/Golden.h"
#include "host/generate/Generator.h"
#include "host/model/Text.h"

namespace tolvo_test {

Grown GrowInProcess(const nlohmann::json& params, std::unique_ptr<host::PolygonObject> leaf)
{
    nlohmann::json input = {{"use_init", true}, {"params", params}};
    Grown grown;
    grown.generator = GeneratorFor(input);
    // The leaf has to be attached before the build to be part of it.
    if (leaf) grown.generator->AppendChild(std::move(leaf));
    grown.result = host::BuildGenerator(*grown.generator);
    return grown;
}

bool EditionHasRoots() { return TOLVO_EDITION != 120; }

std::string IoFixture(const std::string& name) { return std::string(TOLVO_TEST_FIXTURES) + "/io/" + name; }

tinygltf::Model LoadGltf(const std::string& path)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    // The suffix is compared in lower case, so "A.GLB" counts as binary. Everything else goes to
    // the JSON loader, including paths of four characters or fewer, which get an empty suffix.
    const std::string ext = host::AsciiLower(path.size() > 4 ? path.substr(path.size() - 4) : "");
    const bool binary = ext == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    // EXPECT_TRUE marks the test as failed but does not stop it, so the caller still gets the
    // model as the loader left it.
    EXPECT_TRUE(ok) << path << ": " << error;
    return model;
}

const tinygltf::Node* FindNode(const tinygltf::Model& model, const std::string& name)
{
    // The first match wins. The answer points into `model`, so it must not outlive it.
    for (const auto& node : model.nodes)
        if (node.name == name) return &node;
    return nullptr;
}

std::vector<float> FloatsOf(const tinygltf::Model& model, int index)
{
    const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(index));
    const tinygltf::BufferView& v = model.bufferViews.at(static_cast<size_t>(a.bufferView));
    const auto& data = model.buffers.at(static_cast<size_t>(v.buffer)).data;
    // Counts components, not elements: 10 elements of VEC3 give 30 floats.
    const size_t n = a.count * static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
    std::vector<float> out(n);
    // Copies one unbroken run, so the accessor must hold 32-bit floats packed without a stride.
    std::memcpy(out.data(), data.data() + v.byteOffset + a.byteOffset, n * sizeof(float));
    return out;
}

std::vector<uint32_t> IndicesOf(const tinygltf::Model& model, int index)
{
    const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(index));
    const tinygltf::BufferView& v = model.bufferViews.at(static_cast<size_t>(a.bufferView));
    const unsigned char* p = model.buffers.at(static_cast<size_t>(v.buffer)).data.data() + v.byteOffset + a.byteOffset;
    std::vector<uint32_t> out(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        // Shorts are widened to 32 bits and other types are read as four bytes, so indices must be
        // 16 or 32 bits wide and tightly packed.
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t s;
            std::memcpy(&s, p + 2 * i, 2);
            out[i] = s;
        } else {
            std::memcpy(&out[i], p + 4 * i, 4);
        }
    }
    return out;
}

} // namespace tolvo_test
