// The studio's presets: those of the folder `tolvo presets` reads (Presets.h), listed for the
// page's gallery with their thumbnails, and loaded as `tolvo grow --preset NAME` applies them:
// the parameters file read as --params reads it, and the preset's leaf shape.
//
// A preset's leaf is known to builds by the ID "preset:NAME", which stays valid as long as the
// preset does (it is read from the folder when first asked for, and kept), so that a page
// address may hold it.
#ifndef TOLVO_STUDIO_PRESETGALLERY_H
#define TOLVO_STUDIO_PRESETGALLERY_H

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/io/LeafShape.h"
#include "app/Presets.h"
#include "host/plugin/Description.h"

namespace tolvo_studio {

struct PresetLeaf {
    std::string id;   // "preset:NAME"
    std::string name; // the leaf file's name in the folder
    std::shared_ptr<const host::io::LeafShape> shape;
};

class PresetGallery {
public:
    static constexpr const char* kLeafPrefix = "preset:";
    static constexpr const char* kThumbnailPath = "/presets/"; // the thumbnails' URLs

    // Reads the presets folder's index once; a missing or malformed folder leaves the gallery
    // empty, with the reason in error().
    explicit PresetGallery(const host::Description& description);

    // [{"name", "description", "thumbnail": URL|null, "leaf": FILE|null, "error": TEXT|null}]:
    // every preset of the index in its order; "error" says why this edition cannot grow it.
    const nlohmann::ordered_json& list() const { return list_; }
    const std::string& error() const { return error_; }

    // URL path -> file, for the thumbnails: plain files of the presets folder that the index
    // names, no links, images only.
    const std::map<std::string, std::string>& thumbnails() const { return thumbnails_; }

    // The preset named `name` (without regard to case), or null.
    const tolvo_cli::Preset* Find(const std::string& name) const;
    // Why there is no preset `name`, with the nearest name or the list.
    std::string NotFound(const std::string& name) const;

    // The parameters of a preset as `POST /api/values` answers them, in stored units; throws a
    // CliError when its file cannot be read or names what this edition lacks.
    nlohmann::ordered_json Values(const tolvo_cli::Preset& preset) const;

    // The leaf shape of a preset, null for one that grows the built-in quad; throws a CliError
    // when its file cannot be read.
    std::optional<PresetLeaf> Leaf(const tolvo_cli::Preset& preset);
    // The leaf of the ID "preset:NAME"; nothing when `id` names no preset with a leaf.
    std::optional<PresetLeaf> LeafOfId(const std::string& id);

private:
    const host::Description& description_;
    std::vector<tolvo_cli::Preset> presets_;
    nlohmann::ordered_json list_ = nlohmann::ordered_json::array();
    std::string error_;
    std::map<std::string, std::string> thumbnails_;
    std::mutex mutex_;
    std::map<std::string, PresetLeaf> leaves_; // by preset name, read when first asked for
};

} // namespace tolvo_studio

#endif
