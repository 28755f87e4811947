// `tolvo grow`: one Tolvo object, its parameters, its leaf shape, its geometry, and the file.
#ifndef TOLVO_APP_GROWCOMMAND_H
#define TOLVO_APP_GROWCOMMAND_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvo_cli {

struct GrowOptions {
    // Set by the executable, whose process ends after the command: once the files are
    // committed, the tree's memory is left to the system's exit instead of given back piece
    // by piece.
    bool ends_process = false;
    std::optional<std::string> preset;      // --preset NAME (Presets.h): applied before --params
    std::optional<std::string> params;      // --params FILE.json
    std::vector<std::string> sets;          // --set NAME=VALUE, in order
    std::optional<std::string> leaf;        // --leaf FILE.obj|FILE.json
    std::optional<std::string> scene;       // --scene FILE
    std::optional<std::string> save_scene;  // --save-scene FILE
    std::optional<std::string> save_params; // --save-params FILE.json
    std::optional<std::string> plugins;     // --plugins DIR
    std::optional<std::string> output;      // -o FILE
    std::optional<std::string> units;       // --units m|cm: of the glTF and OBJ files and OBJ leaves
    std::optional<std::string> height;      // --height 12m|850cm: the tree scaled to this height
    bool quiet = false;                     // --quiet: nothing on the standard output
    bool progress_bar = false;              // a large tree draws a bar on the standard error
    std::optional<long long> seed;          // --seed N: TREE_SEED, applied after every --set
    std::optional<int> count;               // --count K: K trees, seeds N ... N + K - 1 (BatchGrow.h)
    int jobs = 1;                           // -j J: worker processes for --count
    std::optional<int> batch_item;          // the worker's tree of a --count run, from 0
    std::vector<std::string> arguments;     // the command line after the program's name, for workers
    // Files for engines (glTF and OBJ only).
    int lod = 0;                             // --lod N: coarser levels, 0 to 4
    std::optional<size_t> max_triangles;     // --max-triangles T
    bool wind = false;                       // --wind
    std::optional<std::string> bark_texture; // --bark-texture FILE
    std::optional<std::string> leaf_texture; // --leaf-texture FILE
    bool no_textures = false;                // --no-textures
    std::string bark_uv = "generator";       // --bark-uv generator|world
};

// Grows the tree and writes it; says on `out` what was written and how big the tree is (and,
// for a large tree, its size before it grows), unless quiet.
// Throws a CliError on every failure, after which no output file is left behind. With
// `count` and without `batch_item`, grows the batch (RunBatch).
void RunGrow(const GrowOptions& options, std::ostream& out);

// Checks a request as RunGrow does before it builds: flags, the plug-in, every parameter and
// the leaf shape's kind. Throws the CliError RunGrow would.
void CheckGrowRequest(const GrowOptions& options);

// The placeholder of the seed in the file names of a --count run.
inline constexpr const char* kSeedPlaceholder = "{seed}";
// `pattern` with every {seed} replaced by the seed's number.
std::string WithSeed(const std::string& pattern, long long seed);

} // namespace tolvo_cli

#endif
