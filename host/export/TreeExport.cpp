#include "host/export/TreeExport.h"

#include <memory>
#include <optional>
#include <utility>

#include "host/io/GltfWriter.h"
#include "host/io/ObjWriter.h"
#include "host/io/SceneDump.h"
#include "host/model/LargeBlock.h"

namespace host::exporter {

namespace {

// The writer of the request's format, on `tree`; `consumed` is the tree itself where the
// writer may release its arrays (the glTF writer does), else null.
Result<void> WriteFile(const ExportRequest& request, const Object& tree, ConsumedTree* consumed, io::TrianglesWritten* counted,
                       io::OutputSink& sink)
{
    io::WriterOptions common;
    common.path = request.path;
    common.generator = GeneratorText();
    common.progress = request.progress;
    common.scale = request.scale;
    common.root_name = request.generator->name();
    common.textures = request.textures;
    common.counted = counted;
    if (request.format == Format::Obj) return io::WriteObj(tree, common, sink);
    io::GltfOptions gltf{common};
    gltf.binary = request.format == Format::Glb;
    if (consumed != nullptr) return io::WriteGltf(*consumed, gltf, sink);
    return io::WriteGltf(tree, gltf, sink);
}

// `consumed` is `tree` given up, or null.
Result<LevelsWritten> Export(const ExportRequest& request, const Object& tree, ConsumedTree* consumed, io::OutputSink& sink)
{
    // The arrays one step releases are recycled for the next one's, rather than fresh memory.
    const BlockRecycling reuse;
    if (request.format == Format::Json) {
        const Result<void> written =
            io::WriteSceneDump(request.generator->container(), &tree, {request.path, request.progress}, sink);
        if (!written) return Result<LevelsWritten>::Failure(written.error());
        return LevelsWritten{};
    }

    // The tree as engines take it (EngineScene.h) where more than the writers do is asked for;
    // else the result as it is, without a copy: the writers make the one root and leave out the
    // triangles without area themselves, and count what they write.
    engine::EngineOptions options = request.engine;
    options.scale = request.scale;
    LevelsWritten written;
    io::TrianglesWritten counted;
    Result<void> done = Result<void>::Success();
    if (engine::NeedsEngineScene(options)) {
        std::string error;
        std::optional<engine::EngineScene> prepared;
        try {
            prepared = engine::PrepareEngineScene(tree, request.generator->name(), options, &error);
        } catch (const std::bad_alloc&) {
            error = "the memory ran out while the tree was made ready for the file";
        }
        if (!prepared) return Result<LevelsWritten>::Failure(error);
        written.levels = prepared->levels;
        written.zero_area_left_out = prepared->zero_area_left_out;
        // The scene made ready here is read by nobody after its file: the writer may release it.
        ConsumedTree scene(std::move(prepared->root));
        done = WriteFile(request, *scene, &scene, nullptr, sink);
    } else {
        done = WriteFile(request, tree, consumed, &counted, sink);
        written.levels.push_back({0, counted.wood, counted.leaves});
        written.zero_area_left_out = counted.left_out;
    }
    if (!done) return Result<LevelsWritten>::Failure(done.error());
    return written;
}

} // namespace

std::string GeneratorText() { return std::string(kGeneratorName) + " " TOLVO_VERSION; }

Result<LevelsWritten> ExportTree(const ExportRequest& request, const Object& tree, io::OutputSink& sink)
{
    return Export(request, tree, nullptr, sink);
}

Result<LevelsWritten> ExportTree(const ExportRequest& request, ConsumedTree& tree, io::OutputSink& sink)
{
    if (!tree) return Result<LevelsWritten>::Failure("no tree to export");
    return Export(request, *tree, &tree, sink);
}

} // namespace host::exporter
