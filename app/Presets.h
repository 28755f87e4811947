// Presets: parameters files for trees of a kind (an oak, a fir, a shrub ...), in a folder with
// an index, presets.json, that names each with a one-line description, the leaf shape it
// grows with (an OBJ file in the same folder, or none for the built-in quad) and its
// thumbnail:
//
//   {"oak": {"description": "...", "leaf": "oak-leaf.obj", "thumbnail": "oak.png"}, ...}
//
// The parameters of preset NAME are NAME.json beside the index, an ordinary parameters file.
#ifndef TOLVO_APP_PRESETS_H
#define TOLVO_APP_PRESETS_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvo_cli {

struct Preset {
    std::string name;
    std::string description;
    std::string params;    // the parameters file's path
    std::string leaf;      // the leaf shape's path, or empty
    std::string thumbnail; // the thumbnail's path, or empty
};

// The presets folder: `folder` when given, else the environment variable TOLVO_PRESETS, else
// the first of presets/ and share/tolvo/presets/ beside the executable's folder (a build
// tree, an install tree) that holds an index. Throws a failure CliError that says what was
// tried when there is none.
std::string PresetFolder(const std::optional<std::string>& folder = std::nullopt);

// The presets of a folder's index, in its order. Throws a failure CliError naming the index
// when it cannot be read or is malformed.
std::vector<Preset> ReadPresets(const std::string& folder);

// The preset named `name` (without regard to case); throws a usage CliError that names the
// nearest one, or lists them all.
const Preset& FindPreset(const std::vector<Preset>& presets, const std::string& name);

struct PresetsOptions {
    bool json = false;                 // --json
    std::optional<std::string> folder; // --folder DIR
};

// `tolvo presets`: the name and description of every preset, or the whole index as JSON.
void RunPresets(const PresetsOptions& options, std::ostream& out);

} // namespace tolvo_cli

#endif
