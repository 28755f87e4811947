// One export of a grown tree: the request (which file, in which units, with which levels of
// detail, wind data and textures) goes in, the files come out through an output sink (files on
// disk, OutputFiles, or in memory, MemoryFiles). The command line and the studio both export
// through here; docs/export-design.md says where a new option or a new output goes.
//
// The stages, each of its own file: the tree made ready for engines where more than the writers
// do is asked for (host/engine/EngineScene.h), then one writer (host/io: GltfWriter, ObjWriter,
// SceneDump). Nothing is thrown but std::bad_alloc; every other failure is the Result's reason.
#ifndef TOLVO_HOST_EXPORT_TREEEXPORT_H
#define TOLVO_HOST_EXPORT_TREEEXPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/engine/EngineScene.h"
#include "host/io/MaterialTextures.h"
#include "host/io/OutputSink.h"
#include "host/io/Progress.h"
#include "host/model/ConsumedTree.h"
#include "host/model/Node.h"
#include "host/base/Result.h"

namespace host::exporter {

enum class Format { Glb, Gltf, Obj, Json };

struct ExportRequest {
    Format format = Format::Glb;
    std::string path; // the file (UTF-8): a path for OutputFiles, a name for MemoryFiles
    // The generator object the tree was grown by: its name is the name of the tree's one root
    // in the glTF and OBJ files, its container goes into the JSON dump beside the tree.
    const Object* generator = nullptr;
    // File units per host unit for the glTF and OBJ files (0.01: metres); the dump is the host's.
    double scale = 0.01;
    io::Progress* progress = nullptr; // told of each polygon written, or none
    // What the glTF and OBJ files get beyond the tree's geometry; the JSON dump takes none of it.
    engine::EngineOptions engine;                   // levels of detail, wind data, bark coordinates (its scale is `scale`)
    const io::MaterialTextures* textures = nullptr; // image textures on the materials, or none
};

// What a glTF or OBJ file holds: the triangles of each level, and those without area left out.
struct LevelsWritten {
    std::vector<engine::LevelSize> levels;
    size_t zero_area_left_out = 0;
};

// The text of the files' "generator": the program and its version.
std::string GeneratorText();

// Writes `tree` (a build's result) as the request says. The tree is read, never changed.
Result<LevelsWritten> ExportTree(const ExportRequest& request, const Object& tree, io::OutputSink& sink);

// The same for a tree given up to the export: the glTF writer releases each object's arrays
// once the file's vertices are made of them, and their memory serves the arrays still to come.
// What is left of the tree stays the caller's, to release when it likes (a process about to
// end leaves it to the exit). The same bytes as the const tree's.
Result<LevelsWritten> ExportTree(const ExportRequest& request, ConsumedTree& tree, io::OutputSink& sink);

} // namespace host::exporter

#endif
