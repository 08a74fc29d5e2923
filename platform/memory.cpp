#include "platform/memory.h"

#include <malloc.h>

namespace plat {

void useOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
}

void returnFreeMemory()
{
    malloc_trim(0);
}

void mapLargeBlocks()
{
    // Setting it also keeps the library from moving it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace plat
