// `tolvo grow`: one Tolvo object, its parameters, its leaf shape, its geometry, and the file.
#ifndef TOLVO_APP_GROWCOMMAND_H
#define TOLVO_APP_GROWCOMMAND_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvo_cli {

struct GrowOptions {
    std::optional<std::string> params;     // --params FILE.json
    std::vector<std::string> sets;         // --set NAME=VALUE, in order
    std::optional<std::string> leaf;       // --leaf FILE.obj|FILE.json
    std::optional<std::string> scene;      // --scene FILE
    std::optional<std::string> save_scene; // --save-scene FILE
    std::optional<std::string> save_params; // --save-params FILE.json
    std::optional<std::string> plugins;    // --plugins DIR
    std::optional<std::string> output;     // -o FILE
    bool quiet = false;                    // --quiet: nothing on the standard output
    bool progress_bar = false;             // a large tree draws a bar on the standard error
    // Files for engines (glTF and OBJ only).
    int lod = 0;                               // --lod N: coarser levels, 0 to 4
    std::optional<size_t> max_triangles;       // --max-triangles T
    bool wind = false;                         // --wind
    std::optional<std::string> bark_texture;   // --bark-texture FILE
    std::optional<std::string> leaf_texture;   // --leaf-texture FILE
    bool no_textures = false;                  // --no-textures
    std::string bark_uv = "generator";         // --bark-uv generator|world
};

// Grows the tree and writes it; says on `out` what was written and how big the tree is (and,
// for a large tree, its size before it grows), unless quiet.
// Throws a CliError on every failure, after which no output file is left behind.
void RunGrow(const GrowOptions& options, std::ostream& out);

} // namespace tolvo_cli

#endif
