/*
 * Hands out the fields of a byte span in order by moving one cursor, `read_`, past each. Every
 * read checks the bytes left before it touches them, and failures leave by exception with an
 * offset counted from the start of the file.
 */
#include "host/scene/ByteReader.h"

#include <bit>

#include "host/model/Text.h"

namespace host {

void ByteReader::Fail(size_t offset, std::string what) { throw SceneFormatError{offset, std::move(what)}; }

void ByteReader::Need(size_t n, std::string_view what) const
{
    // Compares with what is left; adding `n` to the cursor could wrap for a huge `n`.
    if (remaining() < n) Fail(offset(), "the content ends in the middle of " + std::string(what));
}

uint8_t ByteReader::U8(std::string_view what)
{
    Need(1, what);
    return bytes_[read_++];
}

uint32_t ByteReader::U32(std::string_view what)
{
    Need(4, what);
    uint32_t v = 0;
    // Byte i lands at bit 8 * i: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[read_ + static_cast<size_t>(i)]) << (8 * i);
    read_ += 4;
    return v;
}

uint64_t ByteReader::U64(std::string_view what)
{
    Need(8, what);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[read_ + static_cast<size_t>(i)]) << (8 * i);
    read_ += 8;
    return v;
}

double ByteReader::Real(std::string_view what) { return std::bit_cast<double>(U64(what)); }

std::span<const uint8_t> ByteReader::Bytes(size_t n, std::string_view what)
{
    Need(n, what);
    // A view, not a copy: it lasts only as long as the bytes the reader was given.
    const auto out = bytes_.subspan(read_, n);
    read_ += n;
    return out;
}

std::string ByteReader::Text(std::string_view what, uint32_t max)
{
    // Kept because U32 moves the cursor, while a bad length should be reported where the length
    // stands.
    const size_t at = offset();
    const uint32_t n = U32(what);
    if (n > max) Fail(at, std::string(what) + " is " + std::to_string(n) + " bytes long, more than " + std::to_string(max));
    if (n > remaining()) Fail(at, std::string(what) + " is " + std::to_string(n) + " bytes long, more than the file holds");
    const auto bytes = Bytes(n, what);
    std::string text(bytes.begin(), bytes.end());
    // The text starts after its four length bytes, hence + 4.
    if (!IsUtf8(text)) Fail(at + 4, std::string(what) + " is not UTF-8 text");
    return text;
}

uint32_t ByteReader::Count(std::string_view what, size_t element_size, uint32_t max)
{
    const size_t at = offset();
    const uint32_t n = U32(what);
    if (n > max) Fail(at, std::string(what) + " " + std::to_string(n) + " is more than " + std::to_string(max));
    // The product needs 64 bits: 2^29 elements of 24 bytes take 3 * 2^32 bytes, which 32 bits
    // would wrap to 0 and let through.
    if (static_cast<uint64_t>(n) * element_size > remaining())
        Fail(at, std::string(what) + " " + std::to_string(n) + " is more than the file holds");
    return n;
}

} // namespace host
