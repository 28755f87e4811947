// Stand-in for the scene file reader and writer, which are written elsewhere and replace this
// file when they arrive: until then every save and load fails with a clear reason, so that
// the command line's --scene and --save-scene say why they cannot work in this build.
#include "SceneFile.h"

namespace host {

namespace {

constexpr const char* kUnavailable = "scene files are not available in this build";

} // namespace

bool SaveScene(const Document&, const std::string&, std::string* error)
{
    if (error != nullptr) *error = kUnavailable;
    return false;
}

std::unique_ptr<Document> LoadScene(const std::string&, std::string* error)
{
    if (error != nullptr) *error = kUnavailable;
    return nullptr;
}

} // namespace host
