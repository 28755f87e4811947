#include "tv_memory.h"

#include "tv_host.h"

void* GeAlloc(std::size_t size) { return tolvo_sdk::host->mem_alloc(size); }
void GeFree(void* p) { tolvo_sdk::host->mem_free(p); }
