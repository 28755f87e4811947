/*
 * Reads the presets once, at construction, into a list for the page, a map of thumbnail URLs and
 * an error text, then answers lookups from them. A preset that Find returns is handed to Values
 * for its parameters or to Leaf for its shape, while LeafOfId gets from an ID back to the preset
 * and goes on through Leaf. After construction only leaves_ changes, and mutex_ guards it.
 */
#include "app/studio/PresetGallery.h"

#include <filesystem>

#include "app/CliError.h"
#include "app/GrowSteps.h"
#include "app/ParamsCommand.h"
#include "app/ParameterSettings.h"
#include "host/model/Text.h"
#include "host/platform/Paths.h"

namespace tolvo_studio {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string FileName(const std::string& path) { return host::Utf8FromPath(host::PathFromUtf8(path).filename()); }

// A thumbnail the studio may serve: a plain file, not a link to one elsewhere, of an image type.
bool Servable(const std::string& path)
{
    std::error_code ec;
    const fs::path p = host::PathFromUtf8(path);
    // is_regular_file follows links, so the link itself has to be tested first. With ec, a missing
    // file gives false instead of throwing.
    if (fs::is_symlink(p, ec) || !fs::is_regular_file(p, ec)) return false;
    const std::string ext = host::AsciiLower(host::Utf8FromPath(p.extension()));
    return ext == ".png" || ext == ".jpg";
}

} // namespace

// Keeps a reference to the description, which must outlive the gallery.
PresetGallery::PresetGallery(const host::Description& description) : description_(description)
{
    try {
        presets_ = tolvo_cli::ReadPresets(tolvo_cli::PresetFolder());
    } catch (const tolvo_cli::CliError& e) {
        error_ = e.what();
        return;
    }
    for (const tolvo_cli::Preset& p : presets_) {
        // Stays JSON null unless a servable thumbnail is found.
        Json thumbnail;
        if (!p.thumbnail.empty() && Servable(p.thumbnail)) {
            const std::string url = kThumbnailPath + FileName(p.thumbnail);
            thumbnails_[url] = p.thumbnail;
            thumbnail = url;
        }
        // Whether this edition grows it: edition 1.20 lacks parameters the presets set.
        Json error;
        // A trial reading whose settings are dropped: a preset that fails stays in the list with
        // its error, and the others are still read.
        try {
            tolvo_cli::SettingsFromFile(description_, p.params);
        } catch (const tolvo_cli::CliError& e) {
            error = e.what();
        }
        // Each inner pair starts with a string, so the JSON library builds an object from the
        // braces, not an array.
        list_.push_back({{"name", p.name},
                         {"description", p.description},
                         {"thumbnail", thumbnail},
                         {"leaf", p.leaf.empty() ? Json() : Json(FileName(p.leaf))},
                         {"error", error}});
    }
}

const tolvo_cli::Preset* PresetGallery::Find(const std::string& name) const
{
    try {
        return &tolvo_cli::FindPreset(presets_, name);
    } catch (const tolvo_cli::CliError&) {
        return nullptr;
    }
}

// Repeats the failed search to get the message that Find discards.
std::string PresetGallery::NotFound(const std::string& name) const
{
    if (presets_.empty()) return "the studio has no presets" + (error_.empty() ? std::string() : ": " + error_);
    try {
        tolvo_cli::FindPreset(presets_, name);
    } catch (const tolvo_cli::CliError& e) {
        return e.what();
    }
    return "no preset named '" + name + "'";
}

Json PresetGallery::Values(const tolvo_cli::Preset& preset) const
{
    // Begins as an object so that a preset without settings gives {} and not null.
    auto values = Json::object();
    for (const tolvo_cli::Setting& s : tolvo_cli::SettingsFromFile(description_, preset.params))
        values[s.parameter->name] = s.value ? tolvo_cli::ValueJson(*s.value) : Json(nullptr);
    return values;
}

std::optional<PresetLeaf> PresetGallery::Leaf(const tolvo_cli::Preset& preset)
{
    if (preset.leaf.empty()) return std::nullopt;
    // Held while the file is read, so simultaneous first requests read it once. If the reading
    // throws, nothing is stored and the next call tries again.
    std::lock_guard lock(mutex_);
    if (const auto found = leaves_.find(preset.name); found != leaves_.end()) return found->second;
    PresetLeaf leaf{kLeafPrefix + preset.name, FileName(preset.leaf),
                    std::make_shared<const host::io::LeafShape>(tolvo_cli::ReadLeafShape(preset.leaf))};
    leaves_.emplace(preset.name, leaf);
    return leaf;
}

std::optional<PresetLeaf> PresetGallery::LeafOfId(const std::string& id)
{
    const std::string prefix = kLeafPrefix;
    // An ID shorter than the prefix compares unequal, too. "preset:oak" leaves "oak".
    if (id.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string name = id.substr(prefix.size());
    // The exact name, as the gallery lists it: an ID is not a search.
    for (const tolvo_cli::Preset& p : presets_)
        if (p.name == name) return Leaf(p);
    return std::nullopt;
}

} // namespace tolvo_studio
