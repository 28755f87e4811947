// Scene files put together by hand, for contents that the host never writes: the content is
// framed with a header and a checksum that match it, so that only the content is wrong.
#ifndef TOLVO_TEST_SCENEBYTES_H
#define TOLVO_TEST_SCENEBYTES_H

#include <cstdint>
#include <span>
#include <vector>

namespace tolvo_test {

std::vector<uint8_t> FramedScene(std::span<const uint8_t> content, uint32_t edition = TOLVO_EDITION);
// Makes the checksum of a whole scene file match its content again after a test changed it.
void FixChecksum(std::vector<uint8_t>& file);

} // namespace tolvo_test

#endif
