// The host's memory allocator, for objects the host will own and later destroy.
#ifndef TOLVO_SDK_TV_MEMORY_H
#define TOLVO_SDK_TV_MEMORY_H

#include <cstddef>
#include <new>
#include <utility>

void* GeAlloc(std::size_t size); // null when memory is exhausted
void GeFree(void* p);

// Allocates with the host's allocator and constructs; null, and nothing constructed,
// when memory is exhausted.
template <class T, class... Args>
T* gNew(Args&&... args)
{
    void* memory = GeAlloc(sizeof(T));
    if (memory == nullptr) return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

// Destroys through the (virtual) destructor and returns the memory to the host.
template <class T>
void gDelete(T* p)
{
    if (p == nullptr) return;
    p->~T();
    GeFree(p);
}

#endif
