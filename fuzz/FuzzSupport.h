// What every fuzzing target shares: a check that stops the run with a message, and a file to
// hand the readers that take a path.
#ifndef TOLVO_FUZZ_FUZZSUPPORT_H
#define TOLVO_FUZZ_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvo_fuzz {

// Prints "<what> (<file>:<line>)" and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Broken(const char* file, int line, const std::string& what);

// The path of a file in this process's own temporary folder that holds `bytes`, overwritten
// by every call.
const std::string& InputFile(std::string_view bytes, std::string_view extension);

// Equality of `n` bytes; true for none, whatever the pointers (an empty vector's may be null).
bool SameBytes(const void* a, const void* b, size_t n);

// Bit-for-bit equality of doubles, so that -0 differs from 0 and a NaN equals itself.
bool SameBits(double a, double b);

} // namespace tolvo_fuzz

#define FUZZ_CHECK(condition, what)                                                                                              \
    do {                                                                                                                         \
        if (!(condition)) ::tolvo_fuzz::Broken(__FILE__, __LINE__, std::string(#condition) + ": " + (what));                     \
    } while (false)

#endif
