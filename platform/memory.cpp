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

} // namespace plat
