// The scene checksum is the common CRC-32, so that any tool can check a scene file.
#include <gtest/gtest.h>

#include <string_view>

#include "host/scene/Crc32.h"

namespace {

std::span<const uint8_t> Bytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

TEST(Crc32, GivesTheCommonCheckValue)
{
    EXPECT_EQ(host::Crc32(Bytes("")), 0u);
    EXPECT_EQ(host::Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(host::Crc32(Bytes("56789"), host::Crc32(Bytes("1234"))), 0xCBF43926u) << "continued over two pieces";
}

} // namespace
