// The studio's builds: a new Tolvo object for every request, its parameters and leaf shape
// applied as `tolvo grow` applies them, built through the host's build lock and written by
// the host's export (host/export) into memory, one request at a time.
#ifndef TOLVO_STUDIO_TREEMAKER_H
#define TOLVO_STUDIO_TREEMAKER_H

#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/io/LeafShape.h"
#include "app/ParameterSettings.h"
#include "app/PluginSession.h"
#include "host/io/MaterialTextures.h"

namespace tolvo_studio {

enum class ExportKind { Glb, Gltf, Obj, Json, Scene };

struct TreeRequest {
    std::vector<tolvo_cli::Setting> settings;        // applied in order to a new object
    std::shared_ptr<const host::io::LeafShape> leaf; // null: the object's built-in leaf
    std::string leaf_name;                           // the uploaded file's name, for messages
};

struct ExportFile {
    std::string name; // "tree.glb", "tree.mtl", ...
    std::string bytes;
};

struct TreeBuild {
    std::vector<ExportFile> files; // the main file first
    // {"stats": {...}, "enabling": {"NAME": bool, ...}, "box": {"min", "max"}, "version"}
    nlohmann::ordered_json info;
};

class TreeMaker {
public:
    // The files are made in memory: nothing is staged on disk.
    explicit TreeMaker(const tolvo_cli::PluginSession& session);

    // Builds the tree and writes it as `kind`; nothing when `wanted`, asked once the build's
    // turn has come, answers false. Throws a tolvo_cli::CliError: exit code 2 when the request
    // is wrong, 1 when the build made nothing (with the message `tolvo grow` prints) or a file
    // could not be written.
    std::optional<TreeBuild> Make(const TreeRequest& request, ExportKind kind, const std::function<bool()>& wanted);

private:
    const tolvo_cli::PluginSession& session_;
    host::Container init_; // what a new object holds
    // The default textures of the glTF and OBJ exports, as `tolvo grow` puts them on: on the
    // built-in leaf quad, and (bark only) on a leaf shape of its own.
    host::io::MaterialTextures textures_, bark_textures_;
    std::mutex mutex_; // one build at a time: the plug-in's state is shared by its objects
};

// The extension an export kind writes, with its dot.
const char* ExtensionOf(ExportKind kind);

} // namespace tolvo_studio

#endif
