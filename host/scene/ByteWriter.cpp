/*
 * Appends each value to one growing vector, lowest byte first, in the form ByteReader takes apart.
 * A field whose value is known only later is written as a placeholder and then patched.
 */
#include "host/scene/ByteWriter.h"

#include <bit>

namespace host {

void ByteWriter::U32(uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ByteWriter::U64(uint64_t value)
{
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ByteWriter::Real(double value) { U64(std::bit_cast<uint64_t>(value)); }

void ByteWriter::Text(std::string_view text)
{
    U32(static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ByteWriter::PatchU64(size_t offset, uint64_t value)
{
    // at() throws beyond the end, so the eight bytes must have been written already.
    for (int i = 0; i < 8; ++i) bytes_.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace host
