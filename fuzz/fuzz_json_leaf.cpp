// The JSON leaf-shape reader on any bytes.
//
// The file must give a sound shape or an error that names it, with and without empty shapes
// allowed; and a shape written back in the same form must read back bit for bit.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "host/io/JsonLeafReader.h"
#include "fuzz/LeafCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return -1;
    const std::string& path = tolvo_fuzz::InputFile(std::string_view(reinterpret_cast<const char*>(data), size), ".json");

    host::io::JsonLeafOptions lenient;
    lenient.allow_empty = true;
    const auto any = host::io::ReadJsonLeaf(path, lenient);
    tolvo_fuzz::CheckLeafResult(any, true);
    const auto strict = host::io::ReadJsonLeaf(path);
    tolvo_fuzz::CheckLeafResult(strict, false);
    if (any.ok() && !any->polygons.empty()) FUZZ_CHECK(strict.ok(), "a shape with polygons is refused: " + strict.error());
    if (!any.ok()) {
        FUZZ_CHECK(strict.error() == any.error(), "two readings refuse the file for different reasons");
        FUZZ_CHECK(any.error().rfind(path + ":", 0) == 0, "the error does not name the file: " + any.error());
        return 0;
    }
    tolvo_fuzz::CheckJsonRoundTrip(*any);
    return 0;
}
