/*
 * Turns a plug-in folder into a running LoadedPlugin and takes it down again. Load picks a library
 * in the folder, opens it, looks up c4d_main and from then on speaks to the plug-in through that
 * one function: table, resource message, start. The destructor ends the plug-in before its types,
 * strings and library go. Loads share g_loaded, which holds the native handle of each accepted
 * library until its LoadedPlugin is destroyed. DefaultPluginFolders lists candidate folders and
 * loads nothing.
 */
#include "host/plugin/Loader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "host/plugin/Registry.h"
#include "host/plugin/Resources.h"
#include "host/platform/Paths.h"
#include "host/platform/SharedLibrary.h"
#include "host/model/Text.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Windows and macOS file systems ignore case: TOLVO64.DLL is a library there too.
bool IsLibraryExtension(const fs::path& extension)
{
    std::string e = Utf8FromPath(extension);
#if defined(_WIN32) || defined(__APPLE__)
    e = AsciiLower(e);
#endif
    return e == SharedLibrary::Extension();
}

// The plug-in library in a folder: the one named after the folder, else the only one.
std::string FindLibrary(const fs::path& folder, std::string* error)
{
    std::error_code ec;
    std::vector<fs::path> libraries;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsLibraryExtension(entry.path().extension())) libraries.push_back(entry.path());
    if (ec) {
        *error = Utf8FromPath(folder) + ": cannot read the folder: " + ec.message();
        return {};
    }
    // The extension is appended rather than replaced, so a dot in the folder's name survives: the
    // folder Tree.2 looks for Tree.2 plus the extension, where replace_extension would cut off the
    // .2.
    const fs::path named = folder / (folder.filename().native() + fs::path(SharedLibrary::Extension()).native());
    if (std::find(libraries.begin(), libraries.end(), named) != libraries.end()) return Utf8FromPath(named);
    if (libraries.size() == 1) return Utf8FromPath(libraries.front());
    *error = Utf8FromPath(folder) +
             (libraries.empty() ? ": holds no plug-in library (*" : ": holds several plug-in libraries (*") +
             SharedLibrary::Extension() + ")";
    return {};
}

// The libraries of the loaded plug-ins. A library opened a second time is the same library,
// with the same globals: handing it a second table and context would take the first plug-in's
// away, and unloading either would leave the other's pointing at freed memory.
std::mutex g_loaded_lock;
std::set<const void*> g_loaded;

} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& folder_utf8, const TvHostTable& table, std::string* error)
{
    std::string reason;
    std::error_code ec;
    // Absolute, so that the folder and library path kept in the plug-in still hold if the working
    // directory changes later.
    fs::path folder = fs::absolute(PathFromUtf8(folder_utf8), ec).lexically_normal();
    // "plugins/Tolvo/" names the folder Tolvo too: its library is the one named after it.
    if (folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
    if (ec || !fs::is_directory(folder, ec)) {
        if (error != nullptr) *error = folder_utf8 + ": no such plug-in folder";
        return nullptr;
    }
    const std::string library_path = FindLibrary(folder, &reason);
    if (library_path.empty()) {
        if (error != nullptr) *error = reason;
        return nullptr;
    }

    SharedLibrary library;
    if (!library.Open(library_path, &reason)) {
        if (error != nullptr) *error = library_path + ": cannot be loaded: " + reason;
        return nullptr;
    }
    auto main = reinterpret_cast<TvMainFunction>(library.Symbol("c4d_main"));
    if (main == nullptr) {
        if (error != nullptr) *error = library_path + ": is no plug-in (it has no c4d_main)";
        return nullptr;
    }
    // Held from this check to the insert below, so that two threads loading one library cannot
    // both pass. The plug-in's table call runs under it: a Load made from inside that call would
    // block for ever.
    std::unique_lock loaded_lock(g_loaded_lock);
    if (g_loaded.count(library.native_handle()) != 0) {
        if (error != nullptr) *error = library_path + ": is loaded already";
        return nullptr;
    }

    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    plugin->context_.folder = Utf8FromPath(folder);
    plugin->library_path_ = library_path;
    plugin->main_ = main;
    // On a refusal plugin->library_ is still unopened, so the destructor returns at once: it sends
    // no action 3 and does not take g_loaded_lock, which this thread still holds.
    if (main(TV_ACTION_INIT_TABLE, const_cast<TvHostTable*>(&table), plugin->context_.handle(), nullptr) != 1) {
        if (error != nullptr) *error = library_path + ": the plug-in cannot work with this host (edition or interface)";
        return nullptr;
    }
    plugin->library_ = std::move(library);
    g_loaded.insert(plugin->library_.native_handle());
    loaded_lock.unlock();
    // Both answers are only recorded: the start is sent even when the resources could not be
    // loaded.
    plugin->resources_loaded_ = plugin->Message(TV_PLUGIN_MSG_INIT_RESOURCES, nullptr) == 1;
    plugin->started_ = main(TV_ACTION_START, nullptr, nullptr, nullptr) == 1;
    return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
    if (!library_.is_open()) return;
    main_(TV_ACTION_END, nullptr, nullptr, nullptr);
    // Done while the library is still mapped: whatever in a registered type points into its code
    // would dangle after Close.
    Registry::Global().Unregister(&context_);
    FreeResources(context_);
    std::lock_guard lock(g_loaded_lock);
    // The handle is the key in g_loaded, so it is read before Close gives it up.
    g_loaded.erase(library_.native_handle());
    library_.Close();
}

int LoadedPlugin::Message(int32_t id, void* data)
{
    // The number itself travels in the pointer argument, widened first to the size of a pointer;
    // it must never be dereferenced.
    return main_(TV_ACTION_MESSAGE, reinterpret_cast<void*>(static_cast<intptr_t>(id)), data, nullptr);
}

std::vector<std::string> DefaultPluginFolders()
{
    std::vector<std::string> folders;
    const std::string exe = ExecutableFolder();
    if (exe.empty()) return folders;
    const fs::path here = PathFromUtf8(exe);
    // With the executable in /opt/t/bin these are /opt/t/plugins and /opt/t/lib/tolvo/plugins. A
    // base that does not exist only sets ec and adds nothing.
    for (const fs::path& base : {here.parent_path() / "plugins", here.parent_path() / "lib" / "tolvo" / "plugins"}) {
        std::error_code ec;
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(base, ec))
            if (entry.is_directory(ec)) found.push_back(Utf8FromPath(entry.path()));
        // Directory order is unspecified; sorting within each base gives the same order every run
        // and keeps the first base's folders in front.
        std::sort(found.begin(), found.end());
        folders.insert(folders.end(), found.begin(), found.end());
    }
    return folders;
}

} // namespace host
