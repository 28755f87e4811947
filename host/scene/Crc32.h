// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320), to catch a scene file
// that was damaged after it was written.
#ifndef TOLVO_HOST_CRC32_H
#define TOLVO_HOST_CRC32_H

#include <cstdint>
#include <span>

namespace host {

// The CRC-32 of `bytes`; pass an earlier result as `crc` to continue over more bytes.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

} // namespace host

#endif
