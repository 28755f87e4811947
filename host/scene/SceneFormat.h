// The layout of a scene file, shared by the writer and the reader.
//
// Every number is little-endian and written field by field; reals are IEEE-754 doubles
// whatever the edition (an edition 1.20 host widens its floats, which is exact).
//
//   header    magic (8 bytes: 89 'T' 'V' 'S' 0D 0A 1A 0A)
//             u32 format version (kFormatVersion)
//             u32 edition of the host that wrote the file (200 or 120)
//             u64 length of the content that follows
//   content   u32 object count, then the top-level objects
//   trailer   u32 CRC-32 of every byte before it
//
//   object    i32 type, u8 kind (kHostObject or kPluginObject), text name, container
//             plug-in object: text registered name, i32 disk level, u32 length + the bytes
//                             the object's Write wrote
//             polygon object: u32 point count, points (3 reals each),
//                             u32 polygon count, polygons (4 × i32 each)
//             u32 tag count, tags; u32 child count, objects
//   tag       i32 type, text name, container, then by type
//             UVW:       u32 count, quads (4 corners × 3 reals)
//             selection: u32 range count, ranges (i32 first, i32 last; sorted, disjoint)
//             phong:     u8 on, u8 angle limit, real angle
//   container u32 entry count, entries in ascending ID order:
//             i32 ID, u8 value type (kBool ... kString), value
//             bool: u8 0 or 1; long: i32; real; vector: 3 reals; string: text
//   text      u32 length in bytes, UTF-8 bytes
//
// The reader trusts nothing: every count is checked against the bytes that remain and against
// the limits below before anything is allocated, so that a damaged or hostile file costs no
// more memory and time than its size allows.
#ifndef TOLVO_HOST_SCENEFORMAT_H
#define TOLVO_HOST_SCENEFORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace host::scene_format {

inline constexpr std::array<uint8_t, 8> kMagic = {0x89, 'T', 'V', 'S', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr uint32_t kFormatVersion = 1;

inline constexpr size_t kVersionOffset = 8;
inline constexpr size_t kEditionOffset = 12;
inline constexpr size_t kLengthOffset = 16;
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kTrailerSize = 4;

inline constexpr uint8_t kHostObject = 0;
inline constexpr uint8_t kPluginObject = 1;

// Value types of container entries, fixed here whatever order the host's own types take.
inline constexpr uint8_t kBool = 0;
inline constexpr uint8_t kLong = 1;
inline constexpr uint8_t kReal = 2;
inline constexpr uint8_t kVector = 3;
inline constexpr uint8_t kString = 4;

// Sizes in the file of the fixed records.
inline constexpr size_t kRealSize = 8;
inline constexpr size_t kPointSize = 3 * kRealSize;
inline constexpr size_t kPolygonSize = 4 * 4;
inline constexpr size_t kQuadSize = 4 * kPointSize;
inline constexpr size_t kRangeSize = 2 * 4;
// The least an object, a tag and a container entry can take.
inline constexpr size_t kMinObjectSize = 4 + 1 + 4 + 4 + 4 + 4;
inline constexpr size_t kMinTagSize = 4 + 4 + 4;
inline constexpr size_t kMinEntrySize = 4 + 1 + 1;

// Limits far above any real scene of this host, so that nothing but an attack reaches them.
inline constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;       // 1 GiB
inline constexpr uint32_t kMaxTextSize = uint32_t{1} << 24;       // 16 MiB
inline constexpr uint32_t kMaxPluginDataSize = uint32_t{1} << 28; // 256 MiB
inline constexpr uint32_t kMaxNodes = uint32_t{1} << 20;          // objects and tags in one file
inline constexpr uint32_t kMaxValues = uint32_t{1} << 22;         // container entries in one file
inline constexpr int kMaxDepth = 256;                             // levels of objects below the top

} // namespace host::scene_format

#endif
