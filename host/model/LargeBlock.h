// Large zero-filled blocks straight from the system, on transparent huge pages where it has
// them: the host's large arrays are filled once by the plug-in, and with 2 MiB pages that
// costs one page fault per 2 MiB instead of one per 4 KiB.
#ifndef TOLVO_HOST_LARGEBLOCK_H
#define TOLVO_HOST_LARGEBLOCK_H

#include <cstddef>

namespace host {

// Blocks of this size and more are worth a mapping of their own.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

// A zero-filled block of `bytes`, aligned to 2 MiB, with huge pages asked for; `mapped` is set
// to what FreeLargeBlock needs. Null when the system has no such mappings (Windows) or refuses;
// the caller then falls back to calloc.
void* AllocateLargeBlock(std::size_t bytes, std::size_t* mapped);
void FreeLargeBlock(void* block, std::size_t mapped);

// Whether large blocks ask for huge pages; on by default. For the benchmark that measures the
// floor both ways.
void SetHugePages(bool on);

} // namespace host

#endif
