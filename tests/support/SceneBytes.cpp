/*
 * Frames content as a scene file: magic, version, edition, content length, the content, and a
 * CRC-32 over all the bytes before it.
 */
#include "tests/support/SceneBytes.h"

#include "host/scene/ByteWriter.h"
#include "host/scene/Crc32.h"
#include "host/scene/SceneFormat.h"

namespace tolvo_test {

using namespace host::scene_format;

std::vector<uint8_t> FramedScene(std::span<const uint8_t> content, uint32_t edition)
{
    host::ByteWriter w;
    for (uint8_t b : kMagic) w.U8(b);
    w.U32(kFormatVersion);
    w.U32(edition);
    w.U64(content.size());
    w.Bytes(content);
    w.U32(host::Crc32(w.bytes()));
    return w.Take();
}

void FixChecksum(std::vector<uint8_t>& file)
{
    // The file must hold at least kTrailerSize bytes, or this subtraction wraps round.
    const size_t at = file.size() - kTrailerSize;
    const uint32_t crc = host::Crc32(std::span(file).first(at));
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (size_t i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(crc >> (8 * i));
}

} // namespace tolvo_test
