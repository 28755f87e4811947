// Writes the numbers and texts of a scene file, little-endian, one byte at a time, whatever
// the byte order of the machine.
#ifndef TOLVO_HOST_BYTEWRITER_H
#define TOLVO_HOST_BYTEWRITER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

class ByteWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    // An IEEE-754 double, by its bits.
    void Real(double value);
    void Bytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // A text: its length in bytes (u32), then the bytes.
    void Text(std::string_view text);
    // Overwrites the u64 written at `offset`.
    void PatchU64(size_t offset, uint64_t value);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace host

#endif
