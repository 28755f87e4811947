// The parameters file of the command line: any bytes read as the JSON file, then taken as
// settings against the object's description.
//
// A file is refused with a message that names it, or gives settings that fit their
// parameters; applied to a new object, and written back as a parameters file (one member a
// parameter, null for a removed one), they must read back into the same container, bit for bit.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CliError.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/InProcess.h"
#include "host/io/JsonFile.h"
#include "fuzz/ParameterCheck.h"
#include "app/ParameterValue.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tolvo_test::TolvoDescription();
    tolvo_test::TolvoType();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return -1;
    const host::Description& description = tolvo_test::TolvoDescription();
    const std::string& path = tolvo_fuzz::InputFile(std::string_view(reinterpret_cast<const char*>(data), size), ".json");

    std::vector<tolvo_cli::Setting> settings;
    try {
        settings = tolvo_cli::SettingsFromFile(description, path);
    } catch (const tolvo_cli::CliError& e) {
        const std::string what = e.what();
        FUZZ_CHECK(what.rfind(path + ":", 0) == 0, "the message does not name the file: " + what);
        FUZZ_CHECK(what.size() > path.size() + 2, "a message that says nothing");
        return 0;
    }
    for (const auto& s : settings) tolvo_fuzz::CheckAccepted(description, s);

    auto object = tolvo_test::NewTolvo();
    tolvo_cli::Apply(*object, settings);

    // Written back: each parameter once, as the container now holds it, in the form
    // --save-params writes (angles in degrees).
    Json written = Json::object();
    for (const auto& s : settings) {
        const host::Value* v = object->container().Find(s.parameter->id);
        written[s.parameter->name] = v != nullptr ? tolvo_cli::FileValue(*s.parameter, *v) : Json(nullptr);
    }
    const std::string text = written.dump();
    const std::string& again = tolvo_fuzz::InputFile(text, ".json");
    std::vector<tolvo_cli::Setting> reread;
    try {
        reread = tolvo_cli::SettingsFromFile(description, again);
    } catch (const tolvo_cli::CliError& e) {
        tolvo_fuzz::Broken(__FILE__, __LINE__, "written-back parameters are refused: " + std::string(e.what()) + " in " + text);
    }
    auto copy = tolvo_test::NewTolvo();
    tolvo_cli::Apply(*copy, reread);
    FUZZ_CHECK(copy->container() == object->container(), "written-back parameters read back differently: " + text);
    return 0;
}
