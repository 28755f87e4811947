// Numbers as text in their shortest form that reads back to the same value.
#ifndef TOLVO_HOST_IO_NUMBERTEXT_H
#define TOLVO_HOST_IO_NUMBERTEXT_H

#include <charconv>
#include <cstddef>
#include <string>

namespace host::io {

// Room enough for any number's shortest text: a double's longest, "-2.2250738585072014e-308",
// is 24 characters; an integer of 64 bits 20.
inline constexpr size_t kMaxNumberText = 32;

// Appends `value` in the shortest form that reads back, as the same type, to the same bits.
// Infinities and NaN come out as "inf" and "nan"; formats that cannot hold them must test
// first.
template <class T>
void AppendShortest(std::string& out, T value)
{
    char text[kMaxNumberText];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// The same, written in place at `at`, which has room for kMaxNumberText characters; answers
// the end of the text.
template <class T>
char* WriteShortest(char* at, T value)
{
    return std::to_chars(at, at + kMaxNumberText, value).ptr;
}

// A number of a file meant for tools that read single precision (a 3D file's coordinates):
// a double that a float holds exactly (the generator computes in floats) in the float's
// shortest form, which reads back to the same float and, widened, to the same double; any
// other value in its own shortest form. In place, as WriteShortest.
inline char* WriteCoordinate(char* at, double value)
{
    const auto narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) == value) return WriteShortest(at, narrow);
    return WriteShortest(at, value);
}
inline char* WriteCoordinate(char* at, float value) { return WriteShortest(at, value); }

inline void AppendCoordinate(std::string& out, double value)
{
    char text[kMaxNumberText];
    out.append(text, WriteCoordinate(text, value));
}
inline void AppendCoordinate(std::string& out, float value) { AppendShortest(out, value); }

template <class T>
std::string ShortestText(T value)
{
    std::string out;
    AppendShortest(out, value);
    return out;
}

} // namespace host::io

#endif
