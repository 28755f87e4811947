// The scene-file decoder on any bytes.
//
// The first byte chooses how the rest is taken: as a whole file (so that the header, the
// length and the checksum are tried too), or as the content alone, framed with a header and a
// checksum that match it (so that the fuzzer gets past the checksum to the objects). The
// decoder must refuse with a reason or answer a document that saves, and whose saved bytes
// load again into a document that saves to the very same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/support/InProcess.h"
#include "tests/support/SceneBytes.h"
#include "host/scene/SceneCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Scenes may hold generator objects: their type must be registered to load them.
    tolvo_test::TolvoType();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (size > 16384) return -1;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::vector<uint8_t> file;
    switch (data[0] % 3) {
    case 0: file.assign(rest.begin(), rest.end()); break;
    case 1: file = tolvo_test::FramedScene(rest, 200); break;
    default: file = tolvo_test::FramedScene(rest, 120); break;
    }

    std::string error;
    auto document = host::DecodeScene(file, "fuzz.tvscene", &error);
    if (!document) {
        FUZZ_CHECK(!error.empty(), "a refused file without a reason");
        FUZZ_CHECK(error.rfind("fuzz.tvscene: ", 0) == 0, "the reason does not name the file: " + error);
        return 0;
    }

    std::vector<uint8_t> saved;
    FUZZ_CHECK(host::EncodeScene(*document, saved, &error), "a loaded scene cannot be saved: " + error);
    auto again = host::DecodeScene(saved, "saved.tvscene", &error);
    FUZZ_CHECK(again != nullptr, "a saved scene does not load: " + error);
    FUZZ_CHECK(again->objects().size() == document->objects().size(), "a saved scene has another number of objects");
    std::vector<uint8_t> resaved;
    FUZZ_CHECK(host::EncodeScene(*again, resaved, &error), "a reloaded scene cannot be saved: " + error);
    FUZZ_CHECK(resaved == saved, "a scene saved, loaded and saved again gives other bytes");
    return 0;
}
