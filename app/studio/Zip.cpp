/*
 * Lays out a zip archive in one pass: each entry's header, name and bytes go to the output while
 * its directory record gathers in a second string, appended after the last entry and followed by
 * an end record. Header and directory record repeat the same checksum, sizes and name, so they
 * have to change together.
 */
#include "app/studio/Zip.h"

#include <cstdint>
#include <span>

#include "host/scene/Crc32.h"

namespace tolvo_studio {

namespace {

// Writes the low byte first on every machine and drops bits above 16: 0x12345 comes out as 45 23.
void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr uint32_t kVersion = 20;                              // 2.0: stored files
constexpr uint32_t kUtf8Names = 1 << 11;                       // general purpose flag: names are UTF-8
// Year since 1980 from bit 9, month from bit 5, day below: 46 * 512 + 32 + 1 = 23585.
constexpr uint32_t kDosDate = (2026 - 1980) << 9 | 1 << 5 | 1; // a fixed date: exports are reproducible

} // namespace

std::string ZipStored(const std::vector<ZipEntry>& entries)
{
    std::string out;
    std::string directory;
    for (const ZipEntry& e : entries) {
        const auto* data = reinterpret_cast<const uint8_t*>(e.bytes.data());
        const uint32_t crc = host::Crc32(std::span<const uint8_t>(data, e.bytes.size()));
        const auto size = static_cast<uint32_t>(e.bytes.size());
        const auto name_size = static_cast<uint32_t>(e.name.size());
        // Taken before the header is appended, so it marks where this entry starts: 30 header
        // bytes, an 8-byte name and 100 data bytes put the next entry at 138.
        const auto offset = static_cast<uint32_t>(out.size());

        Put32(out, 0x04034b50);
        Put16(out, kVersion);
        Put16(out, kUtf8Names);
        Put16(out, 0); // stored
        Put16(out, 0); // time
        Put16(out, kDosDate);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, name_size);
        Put16(out, 0);
        out += e.name;
        out += e.bytes;

        Put32(directory, 0x02014b50);
        Put16(directory, kVersion);
        Put16(directory, kVersion);
        Put16(directory, kUtf8Names);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, name_size);
        Put16(directory, 0); // extra
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory += e.name;
    }
    // Read before the directory is appended, or it would point past it.
    const auto directory_offset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count goes in twice, for this disk and for the whole archive. An empty list yields just
    // this 22-byte end record.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directory_offset);
    Put16(out, 0);
    return out;
}

} // namespace tolvo_studio
