/*
 * Reads a plug-in's string table, its descriptions and TIFF images from disk. The first two build
 * their path from the plug-in's folder and a checked name and parse text read whole; LoadBitmap
 * takes a full path and leaves the decoding to libtiff, whose process-wide handlers it borrows
 * under a lock. Failures come back as false or null, with the reason in the caller's error string.
 */
#include "host/plugin/Resources.h"

#if TOLVO_HAVE_TIFF
#include <tiffio.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "host/plugin/Description.h"
#include "host/plugin/StringTable.h"
#include "host/platform/Paths.h"
#include "host/platform/FileBytes.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// A resource file's text; false, with "<file>: <why>", when it cannot be read to its end, is
// no regular file or is larger than any resource file is.
bool ReadFile(const fs::path& path, std::string& text, std::string& why)
{
    return ReadFileText(Utf8FromPath(path), kMaxResourceFileSize, text, &why);
}

bool IsSafeName(const std::string& name)
{
    // A resource name is a file name in the plug-in's folder, never a path out of it.
    if (name.empty() || name == "." || name == "..") return false;
    // Backslash and colon are refused on every platform, so a name is judged alike everywhere. A
    // NUL would cut the path short once it is passed on as a C string.
    return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

bool LoadResources(PluginContext& plugin, std::string* error)
{
    // The old table goes first, so a failed reload leaves no strings rather than those of an
    // earlier language.
    FreeResources(plugin);
    const fs::path folder = PathFromUtf8(plugin.folder) / "res" / "strings";
    std::vector<std::string> languages;
    // A language that is no plain file name is passed over, which leaves English alone to be
    // tried.
    if (IsSafeName(plugin.language)) languages.push_back(plugin.language);
    if (plugin.language != "en") languages.push_back("en");
    std::string unreadable;
    for (const std::string& language : languages) {
        const fs::path file = folder / (language + ".str");
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        std::string text;
        std::string reason;
        if (!ReadFile(file, text, reason)) {
            // An unreadable file does not end the search: if de.str cannot be read but en.str can,
            // the call succeeds and this reason is dropped. With both unreadable, the first reason
            // is reported.
            if (unreadable.empty()) unreadable = reason;
            continue;
        }
        auto table = ParseStringTable(text, Utf8FromPath(file), &reason);
        // A malformed table does end it, so a mistake in de.str is reported instead of being
        // hidden by the English text.
        if (!table) {
            if (error != nullptr) *error = reason;
            return false;
        }
        plugin.strings = std::move(table->strings);
        plugin.resources_loaded = true;
        return true;
    }
    if (error != nullptr) {
        std::error_code ec;
        if (!unreadable.empty()) *error = unreadable;
        else if (!fs::is_directory(folder.parent_path(), ec))
            *error = Utf8FromPath(folder.parent_path()) + ": the plug-in's resource folder is missing";
        else *error = Utf8FromPath(folder) + ": holds no string table (en.str)";
    }
    return false;
}

void FreeResources(PluginContext& plugin)
{
    plugin.strings.clear();
    plugin.resources_loaded = false;
}

std::shared_ptr<const Description> LoadPluginDescription(const PluginContext& plugin, const std::string& name, std::string* error)
{
    if (!IsSafeName(name)) {
        if (error != nullptr) *error = "'" + name + "' is no description name";
        return nullptr;
    }
    const fs::path file = PathFromUtf8(plugin.folder) / "res" / "description" / (name + ".res");
    std::string text;
    std::string why;
    if (!ReadFile(file, text, why)) {
        if (error != nullptr) *error = why;
        return nullptr;
    }
    auto description = ParseDescription(text, Utf8FromPath(file), HostEdition(), error);
    if (!description) return nullptr;
    // The name inside the file must equal the file name exactly, so a description copied to a new
    // file without renaming it is refused.
    if (description->name != name) {
        if (error != nullptr) *error = Utf8FromPath(file) + ":1: the description is named " + description->name;
        return nullptr;
    }
    return std::make_shared<const Description>(std::move(*description));
}

#if TOLVO_HAVE_TIFF

namespace {

// libtiff reports through process-wide handlers; collect its messages for the caller.
std::mutex g_tiff_lock;
std::string g_tiff_message;

// Each message replaces the one before, so the last is what gets reported, cut to 511 characters.
// Runs with g_tiff_lock held by LoadBitmap.
void TiffHandler(const char* module, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    g_tiff_message = (module != nullptr ? std::string(module) + ": " : std::string()) + buffer;
}

} // namespace

bool LoadBitmap(const std::string& path_utf8, Bitmap& bitmap, std::string* error)
{
    // Held for the whole call: two overlapping calls would mix their messages and could restore
    // each other's handlers.
    std::lock_guard lock(g_tiff_lock);
    g_tiff_message.clear();
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(TiffHandler);
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(nullptr);
    // Once the handlers are swapped, every failure must leave through here to put them back. A
    // message from libtiff takes precedence over `why`.
    auto fail = [&](const std::string& why) {
        TIFFSetErrorHandler(old_error);
        TIFFSetWarningHandler(old_warning);
        if (error != nullptr) *error = path_utf8 + ": " + (g_tiff_message.empty() ? why : g_tiff_message);
        return false;
    };
    // The same checks as for every file read whole: a pipe would block the reader for ever.
    std::error_code ec;
    const fs::path native = PathFromUtf8(path_utf8);
    if (!fs::is_regular_file(native, ec)) return fail("is not a regular file");
    // If the size cannot be had, file_size answers the largest value of its type, so that file is
    // refused here too.
    if (fs::file_size(native, ec) > kMaxResourceFileSize)
        return fail("is larger than " + std::to_string(kMaxResourceFileSize) + " bytes");
#if defined(_WIN32)
    TIFF* tiff = TIFFOpenW(PathFromUtf8(path_utf8).c_str(), "r");
#else
    TIFF* tiff = TIFFOpen(path_utf8.c_str(), "r");
#endif
    if (tiff == nullptr) return fail("cannot be opened");
    // Zero at the start because TIFFGetField leaves them alone when the tag is missing; such a
    // file then fails the size test.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // An icon, not a poster: refuse sizes that could only be an error or an attack.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) {
        TIFFClose(tiff);
        return fail("is no image of a sensible size");
    }
    // Widened before multiplying. At the limit, 4096 by 4096 makes 16777216 pixels, or 64 MiB
    // here.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const int ok = TIFFReadRGBAImageOriented(tiff, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!ok) return fail("cannot be decoded");
    // `bitmap` is first touched here, after decoding, so a failed call leaves the caller's image
    // as it was.
    bitmap.width = static_cast<int32_t>(width);
    bitmap.height = static_cast<int32_t>(height);
    bitmap.rgba.resize(pixels.size() * 4);
    // libtiff packs red into the lowest byte and alpha into the highest: 0x80FF0010 becomes the
    // bytes 10 00 FF 80, whatever the machine's byte order.
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        bitmap.rgba[4 * i + 0] = static_cast<uint8_t>(TIFFGetR(p));
        bitmap.rgba[4 * i + 1] = static_cast<uint8_t>(TIFFGetG(p));
        bitmap.rgba[4 * i + 2] = static_cast<uint8_t>(TIFFGetB(p));
        bitmap.rgba[4 * i + 3] = static_cast<uint8_t>(TIFFGetA(p));
    }
    TIFFSetErrorHandler(old_error);
    TIFFSetWarningHandler(old_warning);
    return true;
}

#else

bool LoadBitmap(const std::string& path_utf8, Bitmap&, std::string* error)
{
    if (error != nullptr) *error = path_utf8 + ": this build reads no TIFF images";
    return false;
}

#endif

} // namespace host
