#pragma once
// The C library's heap as the indexing processes use it.

namespace plat {

// One heap for every thread of the process: the indexer's threads hand their documents
// on to each other, and with a heap per thread each kept its own high-water mark. Call
// at the start of main(), before any thread runs.
void useOneHeap();

// Gives the free pages inside the heap back to the system, before a large allocation.
void returnFreeMemory();

} // namespace plat
