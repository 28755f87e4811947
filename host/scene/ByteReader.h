// Reads the numbers and texts of a scene file, little-endian, never past its end. Every
// failure throws a SceneFormatError that names what was being read and where.
#ifndef TOLVO_HOST_BYTEREADER_H
#define TOLVO_HOST_BYTEREADER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Why and where reading a scene file stopped.
struct SceneFormatError {
    size_t offset; // of the offending field, from the start of the file
    std::string what;
};

class ByteReader {
public:
    // Reads `bytes`, which start at `base` bytes into the file (for the offsets in errors).
    ByteReader(std::span<const uint8_t> bytes, size_t base) : bytes_(bytes), base_(base) {}

    // The file offset of the next byte, and how many bytes are left.
    size_t offset() const { return base_ + read_; }
    size_t remaining() const { return bytes_.size() - read_; }

    uint8_t U8(std::string_view what);
    uint32_t U32(std::string_view what);
    int32_t I32(std::string_view what) { return static_cast<int32_t>(U32(what)); }
    uint64_t U64(std::string_view what);
    double Real(std::string_view what);
    std::span<const uint8_t> Bytes(size_t n, std::string_view what);
    // A text of at most `max` bytes, well-formed UTF-8.
    std::string Text(std::string_view what, uint32_t max);
    // A u32 count of elements that take at least `element_size` bytes each: refused when the
    // bytes left cannot hold them or it exceeds `max`.
    uint32_t Count(std::string_view what, size_t element_size, uint32_t max);

    [[noreturn]] static void Fail(size_t offset, std::string what);

private:
    void Need(size_t n, std::string_view what) const;

    std::span<const uint8_t> bytes_;
    size_t base_;
    size_t read_ = 0;
};

} // namespace host

#endif
