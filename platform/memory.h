#pragma once
// The C library's heap as the indexing processes and the search window use it.

namespace plat {

// One heap for every thread of the process: the indexer's threads hand their documents
// on to each other, and with a heap per thread each kept its own high-water mark. Call
// at the start of main(), before any thread runs.
void useOneHeap();

// Gives the free pages inside the heap back to the system, before a large allocation.
void returnFreeMemory();

// Blocks of 128 KiB or more mapped on their own, and so given back when freed: the C
// library otherwise raises that limit each time such a block is freed, and the search
// window's large short-lived texts (hits' stored texts, snippets, previews, each made on
// a thread of its own) then stay in every thread's heap once freed. Call at the start of
// main(), before any thread runs.
void mapLargeBlocks();

} // namespace plat
