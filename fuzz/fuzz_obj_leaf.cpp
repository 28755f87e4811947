// The OBJ leaf-shape reader on any bytes.
//
// The file is read twice, with and without empty shapes allowed: both must answer a sound
// shape or an error, the same one except that only the first may accept a file without
// faces; and the shape must read back unchanged from Tolvo's JSON form.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LeafCheck.h"
#include "host/io/ObjLeafReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return -1;
    const std::string& path = tolvo_fuzz::InputFile(std::string_view(reinterpret_cast<const char*>(data), size), ".obj");

    host::io::ObjLeafOptions lenient;
    lenient.allow_empty = true;
    const auto any = host::io::ReadObjLeaf(path, lenient);
    tolvo_fuzz::CheckLeafResult(any, true);
    const auto strict = host::io::ReadObjLeaf(path);
    tolvo_fuzz::CheckLeafResult(strict, false);
    if (any.ok() && !any->polygons.empty()) FUZZ_CHECK(strict.ok(), "a shape with faces is refused: " + strict.error());
    if (!any.ok()) FUZZ_CHECK(strict.error() == any.error(), "two readings refuse the file for different reasons");
    if (!any.ok()) {
        FUZZ_CHECK(any.error().rfind(path + ":", 0) == 0, "the error does not name the file: " + any.error());
        return 0;
    }
    tolvo_fuzz::CheckJsonRoundTrip(*any);
    return 0;
}
