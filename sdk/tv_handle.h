// Host nodes are reached through pointers to classes without data: a `BaseObject*` is the
// host's node handle itself. These helpers convert between the two views.
#ifndef TOLVO_SDK_TV_HANDLE_H
#define TOLVO_SDK_TV_HANDLE_H

#include "tolvo_host_api.h"

namespace tolvo_sdk {

template <class To, class From>
inline To* As(From* p)
{
    return reinterpret_cast<To*>(p);
}
template <class To, class From>
inline const To* As(const From* p)
{
    return reinterpret_cast<const To*>(p);
}

} // namespace tolvo_sdk

// Makes a class a pure handle: it can be pointed to, never made, copied or destroyed.
#define TOLVO_SDK_HANDLE_CLASS(Name)                                                                                             \
    Name() = delete;                                                                                                             \
    Name(const Name&) = delete;                                                                                                  \
    Name& operator=(const Name&) = delete;                                                                                       \
    ~Name() = delete

#endif
