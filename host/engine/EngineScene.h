// What the glTF and OBJ writers are handed instead of a build's raw result: one tree under one
// root object named after the generator object, its wood and leaves without triangles of zero
// area, and as asked, coarser levels of detail (named with the _LOD1, _LOD2, ... suffix that
// engines' importers read), wind data on every point and bark coordinates in proportion to the
// wood. The build's result is read, never changed.
#ifndef TOLVO_HOST_ENGINE_ENGINESCENE_H
#define TOLVO_HOST_ENGINE_ENGINESCENE_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/model/Node.h"

namespace host::engine {

struct EngineOptions {
    int lods = 0;                        // coarser levels after the first, 0 to 4
    std::optional<size_t> max_triangles; // the first level: the finest within this many
    bool wind = false;                   // wind data on every point
    bool world_bark_uv = false;          // bark v in proportion to the wood (BarkUv.h)
    // The file's units per host unit: triangles are judged without area as the file will
    // hold them (ZeroArea.h). The scene itself stays in the host's units.
    double scale = 1.0;
};

struct LevelSize {
    int level = 0; // 0 the full tree, 1 to 4 the coarser ones (LevelOfDetail.h)
    size_t wood_triangles = 0;
    size_t leaf_triangles = 0;
};

struct EngineScene {
    std::unique_ptr<Object> root;
    std::vector<LevelSize> levels; // in the file's order
    size_t zero_area_left_out = 0; // triangles of the full tree without area, not written
};

// The parts of `result` are its polygon objects; the leaves are the one with the selection
// "leafs" (TreeNames.h), the wood every other. Nothing, with the reason, when a part cannot be
// written (a polygon naming a point it lacks, a point that is no finite number), no level has
// at most max_triangles triangles, or the memory runs out. Levels of detail need meshoptimizer
// (CanSimplify()).
std::optional<EngineScene> PrepareEngineScene(const Object& result, const std::string& tree_name, const EngineOptions& options,
                                              std::string* error);

// Whether the options ask for more than the writers do on a build's result themselves (one
// root, no triangles without area): levels of detail, wind data or bark coordinates.
bool NeedsEngineScene(const EngineOptions& options);

// A part's name at a level of a file with `levels` levels: the name itself for one level,
// else NAME_LOD0, NAME_LOD1, ...
std::string LevelName(const std::string& name, int index_in_file, int levels);

} // namespace host::engine

#endif
