/*
 * Locates the folder of presets, turns its index into Preset records with full paths, and looks
 * one up by name or prints them all. RunPresets shows the usual path: PresetFolder picks the
 * folder, ReadPresets parses and checks its index, and the result is written as a table or as
 * JSON. Problems with the folder or index are thrown as Failure, an unknown preset name as
 * UsageError.
 */
#include "app/Presets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/CliError.h"
#include "app/Excerpt.h"
#include "host/io/JsonFile.h"
#include "app/NearestName.h"
#include "host/platform/Paths.h"
#include "host/platform/SharedLibrary.h"
#include "host/model/Text.h"

namespace tolvo_cli {

namespace {

const char* const kIndex = "presets.json";

bool HasIndex(const std::string& folder)
{
    // With the error_code overload, a folder that cannot be examined counts as one without an
    // index instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(host::PathFromUtf8(folder) / kIndex, ec);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return host::Utf8FromPath(host::PathFromUtf8(folder) / host::PathFromUtf8(name));
}

std::string Lower(std::string_view text) { return host::AsciiLower(text); }

// A file named by the index: a plain name in the presets folder, so that an index cannot
// point outside it.
std::string FileOf(const std::string& folder, const std::string& index, const std::string& preset, const char* what,
                   const nlohmann::ordered_json& value)
{
    if (!value.is_string())
        throw Failure(index + ": \"" + what + "\" of preset " + preset + " is to be a file name in the folder");
    const std::string name = value.get<std::string>();
    // The colon is refused beside the slashes because on Windows it can follow a drive letter, as
    // in C:x. Only the form of the name is checked here, not whether the file exists.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..")
        throw Failure(index + ": \"" + what + "\" of preset " + preset + " names '" + name +
                      "', which is no plain file name in the presets folder");
    return Join(folder, name);
}

} // namespace

std::string PresetFolder(const std::optional<std::string>& folder)
{
    std::vector<std::string> tried;
    // Records the candidate before testing it, so that the error can list it and tried.back() is
    // the one just accepted.
    auto take = [&](const std::string& candidate) {
        tried.push_back(candidate);
        return HasIndex(candidate);
    };
    if (folder) {
        // A folder given outright is final: without an index it is an error, and the search does
        // not go on to the variable or the executable's surroundings.
        if (take(*folder)) return *folder;
        throw Failure(*folder + " holds no presets index (" + kIndex + ")");
    }
    // A variable set to the empty string counts as not set.
    if (const char* variable = std::getenv("TOLVO_PRESETS"); variable != nullptr && *variable != '\0') {
        if (take(variable)) return variable;
        throw Failure(std::string("TOLVO_PRESETS names ") + variable + ", which holds no presets index (" + kIndex + ")");
    }
    const std::string exe = host::ExecutableFolder();
    if (!exe.empty()) {
        // For an executable in /opt/t/bin this tries /opt/t/presets, then
        // /opt/t/share/tolvo/presets.
        const std::filesystem::path up = host::PathFromUtf8(exe).parent_path();
        for (const std::filesystem::path& candidate : {up / "presets", up / "share" / "tolvo" / "presets"})
            if (take(host::Utf8FromPath(candidate))) return tried.back();
    }
    std::string list;
    for (const std::string& t : tried) list += "\n  " + t;
    throw Failure("no presets folder found; tried:" + (list.empty() ? std::string(" nothing") : list) +
                  "\nName one with the environment variable TOLVO_PRESETS.");
}

std::vector<Preset> ReadPresets(const std::string& folder)
{
    const std::string index = Join(folder, kIndex);
    std::string error;
    const auto json = host::io::ReadJsonFile(index, &error);
    if (!json) throw Failure(error);
    if (!json->is_object()) throw Failure(index + ": the index is to be an object, {\"NAME\": {...}, ...}");
    std::vector<Preset> presets;
    for (const auto& [name, entry] : json->items()) {
        if (!entry.is_object() || !entry.contains("description") || !entry["description"].is_string())
            throw Failure(index + ": preset " + name + " is to be an object with a \"description\"");
        Preset preset;
        preset.name = name;
        preset.description = entry["description"].get<std::string>();
        // The preset's own name becomes a file name (oak gives oak.json), so it goes through the
        // same check: a preset called a/b is refused.
        preset.params = FileOf(folder, index, name, "params", nlohmann::ordered_json(name + ".json"));
        // An absent key leaves the path empty, which stands for none. A key that is present must
        // hold a string, so an explicit null is an error.
        if (entry.contains("leaf")) preset.leaf = FileOf(folder, index, name, "leaf", entry["leaf"]);
        if (entry.contains("thumbnail")) preset.thumbnail = FileOf(folder, index, name, "thumbnail", entry["thumbnail"]);
        presets.push_back(std::move(preset));
    }
    return presets;
}

// Returns a reference into `presets`, so the vector must outlive it and stay unchanged. If two
// names differ only in case, the first in the index wins.
const Preset& FindPreset(const std::vector<Preset>& presets, const std::string& name)
{
    for (const Preset& p : presets)
        if (Lower(p.name) == Lower(name)) return p;
    std::vector<std::string> names;
    for (const Preset& p : presets) names.push_back(p.name);
    std::string message = "no preset named '" + Excerpt(name) + "'";
    if (const auto nearest = NearestName(name, names)) throw UsageError(message + "; did you mean " + *nearest + "?");
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    throw UsageError(message + "; the presets are " + list + " ('tolvo presets' describes them)");
}

void RunPresets(const PresetsOptions& options, std::ostream& out)
{
    const std::string folder = PresetFolder(options.folder);
    const std::vector<Preset> presets = ReadPresets(folder);
    if (options.json) {
        // A preset without a leaf or thumbnail gets null there rather than an empty string, so
        // every entry has the same five keys.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Preset& p : presets)
            list.push_back({{"name", p.name},
                            {"description", p.description},
                            {"params", p.params},
                            {"leaf", p.leaf.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(p.leaf)},
                            {"thumbnail", p.thumbnail.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(p.thumbnail)}});
        out << list.dump(2) << "\n";
        return;
    }
    // Starts at the length of "NAME", so that the unsigned width - 4 below cannot wrap. With maple
    // (5) as the longest name, the heading is followed by 3 spaces and oak by 4.
    size_t width = 4;
    for (const Preset& p : presets) width = std::max(width, p.name.size());
    out << "NAME" << std::string(width - 4 + 2, ' ') << "DESCRIPTION\n";
    for (const Preset& p : presets) out << p.name << std::string(width - p.name.size() + 2, ' ') << p.description << "\n";
    out << "\nIn " << folder << ". Grow one with 'tolvo grow --preset NAME -o tree.glb'; each is a parameters file\n"
        << "(NAME.json there) that --params takes as well, with --leaf for its leaf shape.\n";
}

} // namespace tolvo_cli
