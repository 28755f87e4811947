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

template <class T>
std::string ShortestText(T value)
{
    std::string out;
    AppendShortest(out, value);
    return out;
}

} // namespace host::io

#endif
