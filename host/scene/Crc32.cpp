/*
 * Computes the checksum one byte at a time with a table built at compile time.
 */
#include "host/scene/Crc32.h"

#include <array>

namespace host {
namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

} // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc)
{
    // Undoes the inversion that ended an earlier call, so Crc32(b, Crc32(a)) equals the sum over a
    // followed by b. A `crc` of 0 becomes the usual start, all ones.
    crc = ~crc;
    for (const uint8_t b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace host
