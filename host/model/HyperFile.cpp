/*
 * Stores each string as a marker byte, its byte count in four bytes with the lowest first, then
 * its bytes: "hi" becomes 53 02 00 00 00 68 69 in hex.
 */
#include "host/model/HyperFile.h"

#include "host/model/Text.h"

namespace host {

namespace {
constexpr uint8_t kStringMarker = 0x53; // 'S'
}

void HyperFile::WriteString(const std::string& utf8)
{
    bytes_.push_back(kStringMarker);
    const auto n = static_cast<uint32_t>(utf8.size());
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(n >> (8 * i)));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

std::optional<std::string> HyperFile::ReadString()
{
    if (bytes_.size() - read_ < 5 || bytes_[read_] != kStringMarker) return std::nullopt;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(bytes_[read_ + 1 + i]) << (8 * i);
    // At least 5 bytes remain here, so the subtraction cannot wrap.
    if (bytes_.size() - read_ - 5 < n) return std::nullopt;
    std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(read_ + 5),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(read_ + 5 + n));
    if (!IsUtf8(s)) return std::nullopt;
    // The position moves only now, so a refused read leaves it unchanged.
    read_ += 5 + n;
    return s;
}

} // namespace host
