// The command line's --set NAME=VALUE on any text.
//
// An input whose first byte is below 0x80 is the whole flag; otherwise that byte picks a
// parameter of the description and the rest is its value, so that every parameter's value
// parser is reached without the fuzzer having to find its name first. The flag is refused
// with a message or gives a value that fits the parameter; written back as NAME=VALUE with
// the value's shortest text, it must read back to the same bits.
#include <cstdint>
#include <string>

#include "app/CliError.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/InProcess.h"
#include "host/io/NumberText.h"
#include "fuzz/ParameterCheck.h"

namespace {

// An angle is written in the radians the host holds, with the suffix that says so.
std::string ValueText(const host::Parameter& p, const host::Value& value)
{
    using host::io::ShortestText;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* l = std::get_if<int32_t>(&value)) return std::to_string(*l);
    if (const auto* r = std::get_if<TvReal>(&value)) return ShortestText(*r) + (p.unit == host::Unit::Degree ? "rad" : "");
    if (const auto* v = std::get_if<TvVector>(&value))
        return ShortestText(v->x) + "," + ShortestText(v->y) + "," + ShortestText(v->z);
    return std::get<std::string>(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tolvo_test::TolvoDescription();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (size > 4096) return -1;
    const host::Description& description = tolvo_test::TolvoDescription();
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string flag;
    if (data[0] < 0x80) {
        flag = std::string(reinterpret_cast<const char*>(data), size);
    } else {
        const auto& p = description.parameters[data[0] % description.parameters.size()];
        flag = p.name + "=" + std::string(rest);
    }

    tolvo_cli::Setting setting;
    try {
        setting = tolvo_cli::SettingFromFlag(description, flag);
    } catch (const tolvo_cli::CliError& e) {
        FUZZ_CHECK(std::string(e.what()).size() > 0, "an empty message");
        return 0;
    }
    tolvo_fuzz::CheckAccepted(description, setting);
    FUZZ_CHECK(setting.value.has_value(), "a flag that removes its parameter");

    const std::string written = setting.parameter->name + "=" + ValueText(*setting.parameter, *setting.value);
    tolvo_cli::Setting again;
    try {
        again = tolvo_cli::SettingFromFlag(description, written);
    } catch (const tolvo_cli::CliError& e) {
        tolvo_fuzz::Broken(__FILE__, __LINE__, "the written-back flag " + written + " is refused: " + e.what());
    }
    FUZZ_CHECK(again.parameter == setting.parameter, "the written-back flag names another parameter");
    host::Container a, b;
    a.Set(1, *setting.value);
    b.Set(1, *again.value);
    FUZZ_CHECK(a == b, "the written-back flag " + written + " reads back to another value");
    return 0;
}
