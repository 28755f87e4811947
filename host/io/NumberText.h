// Numbers as text in their shortest form that reads back to the same value.
#ifndef TOLVO_HOST_IO_NUMBERTEXT_H
#define TOLVO_HOST_IO_NUMBERTEXT_H

#include <charconv>
#include <string>

namespace host::io {

// Appends `value` in the shortest form that reads back, as the same type, to the same bits.
// Infinities and NaN come out as "inf" and "nan"; formats that cannot hold them must test
// first.
template <class T>
void AppendShortest(std::string& out, T value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A number of a file meant for tools that read single precision (a 3D file's coordinates):
// a double that a float holds exactly (the generator computes in floats) in the float's
// shortest form, which reads back to the same float and, widened, to the same double; any
// other value in its own shortest form.
inline void AppendCoordinate(std::string& out, double value)
{
    const auto narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) == value) AppendShortest(out, narrow);
    else AppendShortest(out, value);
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
